# Volume builds: a reader executable carries one packed manuscript.
#
#   reader_add_volume(TARGET MANUSCRIPT)
#
# packs MANUSCRIPT with the reader-pack of this build (a manuscript error fails the build with
# the packer's messages), turns the image into a generated source that defines
# reader::EmbeddedVolumeImage(), and adds the executable TARGET from app/main.cpp and that
# source. reader_volume_source(VAR NAME MANUSCRIPT) gives only the generated source, for
# targets of their own (tests, for example).

get_filename_component(READER_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(reader_volume_source VAR NAME MANUSCRIPT)
  get_filename_component(manuscript "${MANUSCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_volume")
  set(image "${dir}/${NAME}.img")
  set(source "${dir}/${NAME}_volume.cpp")
  add_custom_command(
    OUTPUT "${image}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND $<TARGET_FILE:reader-pack> "${manuscript}" -o "${image}"
    DEPENDS reader-pack "${manuscript}"
    COMMENT "Packing the volume ${MANUSCRIPT}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${source}"
    COMMAND $<TARGET_FILE:reader-embed> "${image}" "${source}"
    DEPENDS reader-embed "${image}"
    COMMENT "Embedding the volume of ${NAME}"
    VERBATIM)
  set(${VAR} "${source}" PARENT_SCOPE)
endfunction()

# reader_add_volume exists once the program's entry app/main.cpp does (callers test for it
# with if(COMMAND reader_add_volume)).
if(EXISTS "${READER_SOURCE_DIR}/app/main.cpp")
  function(reader_add_volume TARGET MANUSCRIPT)
    reader_volume_source(source ${TARGET} "${MANUSCRIPT}")
    add_executable(${TARGET} "${READER_SOURCE_DIR}/app/main.cpp" "${source}")
    target_link_libraries(${TARGET} PRIVATE reader_core reader_terminal)
    # Lean start: the C++ runtime is linked in (no libstdc++, libgcc_s or libm to load and
    # relocate), unused sections are dropped, and unused shared libraries are not loaded.
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT READER_SANITIZE)
      target_link_options(${TARGET} PRIVATE -static-libstdc++ -static-libgcc
                          LINKER:--gc-sections LINKER:--as-needed)
    endif()
  endfunction()
endif()
