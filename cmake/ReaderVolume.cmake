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
  # In an installed package (find_package(reader)) the tools are imported targets.
  if(TARGET reader::reader-pack)
    set(pack reader::reader-pack)
    set(embed reader::reader-embed)
    set(pack_depends "$<TARGET_FILE:reader::reader-pack>")
    set(embed_depends "$<TARGET_FILE:reader::reader-embed>")
  else()
    set(pack reader-pack)
    set(embed reader-embed)
    set(pack_depends reader-pack)
    set(embed_depends reader-embed)
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_volume")
  set(image "${dir}/${NAME}.img")
  set(source "${dir}/${NAME}_volume.cpp")
  add_custom_command(
    OUTPUT "${image}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND $<TARGET_FILE:${pack}> "${manuscript}" -o "${image}"
    DEPENDS ${pack_depends} "${manuscript}"
    COMMENT "Packing the volume ${MANUSCRIPT}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${source}"
    COMMAND $<TARGET_FILE:${embed}> "${image}" "${source}"
    DEPENDS ${embed_depends} "${image}"
    COMMENT "Embedding the volume of ${NAME}"
    VERBATIM)
  set(${VAR} "${source}" PARENT_SCOPE)
endfunction()

# reader_add_volume exists once the program's entry app/main.cpp does (callers test for it
# with if(COMMAND reader_add_volume)); an installed package links the entry from its library
# reader::reader_main.
if(EXISTS "${READER_SOURCE_DIR}/app/main.cpp" OR READER_INSTALLED_PACKAGE)
  function(reader_add_volume TARGET MANUSCRIPT)
    reader_volume_source(source ${TARGET} "${MANUSCRIPT}")
    if(TARGET reader::reader_main)
      add_executable(${TARGET} "${source}")
      target_link_libraries(${TARGET} PRIVATE reader::reader_main)
    else()
      add_executable(${TARGET} "${READER_SOURCE_DIR}/app/main.cpp" "${source}")
      target_link_libraries(${TARGET} PRIVATE reader_core reader_terminal)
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
    endif()
  endfunction()
endif()
