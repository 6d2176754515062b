# Installation: the programs reader (the default volume) and reader-pack, their man pages, and
# the CMake package `reader` with which an author's own project builds volumes:
#
#   find_package(reader REQUIRED)
#   reader_add_volume(book book.txt)
#
# The package holds the reader's code as static libraries (one per layer, reader_core for all of
# them, reader_terminal and reader_main, the program entry), the packer and the embedding tool,
# reader_add_volume and reader_add_volume_series.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/man/reader.1 ${PROJECT_SOURCE_DIR}/man/reader-pack.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence, and the notices of what the programs carry (cmake/ReaderNotices.cmake: on Linux
# ncurses' libtinfo and the C++ runtime in every reader executable, the C library in a static
# one) or load (ICU, the packer's, where the packer is built).
set(reader_doc_files LICENSE ${READER_NOTICES} ${READER_STATIC_NOTICES})
if(TARGET reader-pack)
  list(APPEND reader_doc_files notices/icu.txt)
endif()
list(TRANSFORM reader_doc_files PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${reader_doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET reader)
  install(TARGETS reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(NOT (TARGET reader_terminal AND TARGET reader-pack AND TARGET reader-embed
        AND EXISTS ${PROJECT_SOURCE_DIR}/app/main.cpp))
  return()
endif()

set(READER_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/reader)
set(READER_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/reader)

# The program entry as a library: a volume then links from its generated source alone, which
# needs only ui/embedded_volume.h.
add_library(reader_main STATIC ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(reader_main PUBLIC reader_core reader_terminal PRIVATE
                                         $<BUILD_INTERFACE:reader_warnings>)
target_include_directories(reader_main INTERFACE
                           $<INSTALL_INTERFACE:${READER_INSTALL_INCLUDEDIR}>)
target_compile_features(reader_main INTERFACE cxx_std_20)
target_include_directories(reader_core INTERFACE $<INSTALL_INTERFACE:${READER_INSTALL_INCLUDEDIR}>)

install(TARGETS reader-pack EXPORT readerTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS reader-embed EXPORT readerTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/reader)
install(TARGETS reader_host reader_console reader_volume reader_ui reader_search reader_output
                reader_app reader_core reader_terminal reader_main EXPORT readerTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/reader)
install(FILES ${PROJECT_SOURCE_DIR}/ui/embedded_volume.h DESTINATION ${READER_INSTALL_INCLUDEDIR}/ui)
install(EXPORT readerTargets NAMESPACE reader:: DESTINATION ${READER_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/readerConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/readerConfig.cmake
                              INSTALL_DESTINATION ${READER_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/readerConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/readerConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/readerConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/ReaderVolume.cmake
        DESTINATION ${READER_INSTALL_CMAKEDIR})
