# Volume builds: a reader executable carries one packed manuscript.
#
#   reader_add_volume(TARGET MANUSCRIPT)
#
# packs MANUSCRIPT with the reader-pack of this build (a manuscript error fails the build with
# the packer's messages), turns the image into a generated source that defines
# reader::EmbeddedVolumeImage(), and adds the executable TARGET from app/main.cpp and that
# source. reader_volume_source(VAR NAME MANUSCRIPT) gives only the generated source, for
# targets of their own (tests, for example).
#
#   reader_add_volume_series(NAME MANUSCRIPT)
#
# (installed package only) packs a manuscript too long for one volume into a series with
# reader-pack --series and adds one executable per volume, NAME-1, NAME-2, ... The packer
# counts the volumes when CMake configures, and CMake configures again when the manuscript
# changes.

get_filename_component(READER_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The packer and the embedding tool: in an installed package (find_package(reader)) they are
# imported targets.
macro(reader_volume_tools)
  if(TARGET reader::reader-pack)
    set(pack reader::reader-pack)
    set(embed reader::reader-embed)
    set(pack_depends "$<TARGET_FILE:reader::reader-pack>" ${READER_HOST_TOOLS_TARGET})
    set(embed_depends "$<TARGET_FILE:reader::reader-embed>" ${READER_HOST_TOOLS_TARGET})
  else()
    set(pack reader-pack)
    set(embed reader-embed)
    set(pack_depends reader-pack)
    set(embed_depends reader-embed)
  endif()
endmacro()

# Generates the source SOURCE that carries IMAGE, for the executable NAME.
function(reader_embedded_image_source SOURCE NAME IMAGE)
  reader_volume_tools()
  set(source "${SOURCE}")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND $<TARGET_FILE:${embed}> "${IMAGE}" "${source}"
    DEPENDS ${embed_depends} "${IMAGE}"
    COMMENT "Embedding the volume of ${NAME}"
    VERBATIM)
endfunction()

function(reader_volume_source VAR NAME MANUSCRIPT)
  get_filename_component(manuscript "${MANUSCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  reader_volume_tools()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_volume")
  set(image "${dir}/${NAME}.img")
  add_custom_command(
    OUTPUT "${image}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND $<TARGET_FILE:${pack}> "${manuscript}" -o "${image}"
    DEPENDS ${pack_depends} "${manuscript}"
    COMMENT "Packing the volume ${MANUSCRIPT}"
    VERBATIM)
  set(source "${dir}/${NAME}_volume.cpp")
  reader_embedded_image_source("${source}" ${NAME} "${image}")
  set(${VAR} "${source}" PARENT_SCOPE)
endfunction()

# reader_add_volume exists once the program's entry app/main.cpp does (callers test for it
# with if(COMMAND reader_add_volume)); an installed package links the entry from its library
# reader::reader_main.
if(EXISTS "${READER_SOURCE_DIR}/app/main.cpp" OR READER_INSTALLED_PACKAGE)
  function(reader_add_volume TARGET MANUSCRIPT)
    reader_volume_source(source ${TARGET} "${MANUSCRIPT}")
    reader_volume_executable(${TARGET} "${source}")
  endfunction()

  function(reader_add_volume_series NAME MANUSCRIPT)
    get_filename_component(manuscript "${MANUSCRIPT}" ABSOLUTE BASE_DIR
                           "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT TARGET reader::reader-pack)
      message(FATAL_ERROR "reader_add_volume_series(${NAME}): the packer counts the volumes when "
                          "CMake configures, so this needs the installed package "
                          "(find_package(reader))")
    endif()
    get_target_property(pack_program reader::reader-pack LOCATION)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manuscript}"
                                                                   "${pack_program}")
    execute_process(COMMAND "${pack_program}" --stats --series "${manuscript}"
                    RESULT_VARIABLE pack_result OUTPUT_VARIABLE pack_out ERROR_VARIABLE pack_err)
    if(NOT pack_result EQUAL 0 OR NOT pack_out MATCHES "^volumes: ([0-9]+)")
      # The packer's messages as they are (a FATAL_ERROR text would be wrapped).
      message(NOTICE "${pack_err}")
      message(FATAL_ERROR "reader_add_volume_series(${NAME}): the manuscript does not pack")
    endif()
    set(count ${CMAKE_MATCH_1})
    reader_volume_tools()
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_series")
    set(images)
    foreach(part RANGE 1 ${count})
      list(APPEND images "${dir}/${NAME}-${part}.img")
    endforeach()
    add_custom_command(
      OUTPUT ${images}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND $<TARGET_FILE:${pack}> --series "${dir}/${NAME}" "${manuscript}"
      DEPENDS ${pack_depends} "${manuscript}"
      COMMENT "Packing the ${count} volumes of ${MANUSCRIPT}"
      VERBATIM)
    foreach(part RANGE 1 ${count})
      set(source "${dir}/${NAME}-${part}_volume.cpp")
      reader_embedded_image_source("${source}" ${NAME}-${part} "${dir}/${NAME}-${part}.img")
      reader_volume_executable(${NAME}-${part} "${source}")
    endforeach()
  endfunction()

  # The executable TARGET: the program's entry and the generated source of its volume.
  function(reader_volume_executable TARGET source)
    if(TARGET reader::reader_main)
      add_executable(${TARGET} "${source}")
      target_link_libraries(${TARGET} PRIVATE reader::reader_main)
    else()
      add_executable(${TARGET} "${READER_SOURCE_DIR}/app/main.cpp" "${source}")
      # The console host: the terminal's, or on Windows the Windows console's.
      if(WIN32)
        target_link_libraries(${TARGET} PRIVATE reader_core reader_windows)
      else()
        target_link_libraries(${TARGET} PRIVATE reader_core reader_terminal)
      endif()
    endif()
    # Lean start: the C++ runtime is linked in (no libstdc++, libgcc_s or libm to load and
    # relocate), unused sections are dropped, and unused shared libraries are not loaded.
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT READER_SANITIZE AND NOT READER_FUZZ)
      target_link_options(${TARGET} PRIVATE -static-libstdc++ -static-libgcc
                          LINKER:--gc-sections LINKER:--as-needed)
      # The executable that is shipped and installed carries no debug information (the
      # libraries' objects are built with it in the default build): the linker leaves it out in
      # every build but Debug. The symbol table stays, for profiles and backtraces.
      target_link_options(${TARGET} PRIVATE $<$<NOT:$<CONFIG:Debug>>:LINKER:--strip-debug>)
      # The relative relocations packed as bitmaps (DT_RELR, binutils 2.38 and glibc 2.36): the
      # loader reads a bit per pointer instead of an entry of 24 bytes, and the pages of the
      # entries stay out of memory.
      include(CheckLinkerFlag)
      check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" READER_LINKER_PACKS_RELOCS)
      if(READER_LINKER_PACKS_RELOCS)
        target_link_options(${TARGET} PRIVATE LINKER:-z,pack-relative-relocs)
      endif()
    endif()
  endfunction()
endif()
