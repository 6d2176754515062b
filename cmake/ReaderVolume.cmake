# Volume builds: a reader executable carries one packed manuscript.
#
#   reader_add_volume(TARGET MANUSCRIPT [ENCODING NAME] [GUTENBERG] [SECTIONS REGEX])
#
# packs MANUSCRIPT with the reader-pack of this build (a manuscript error fails the build with
# the packer's messages), turns the image into a generated assembly file that takes it in with
# .incbin and a generated source that defines reader::EmbeddedVolumeImage() over it, and adds
# the executable TARGET from app/main.cpp and those two. The options are the packer's: ENCODING
# reads MANUSCRIPT as NAME (cp1252, latin1, cp437, utf-16le, utf-16be) instead of UTF-8
# (--encoding), GUTENBERG reads it as a Project Gutenberg text (--gutenberg), and SECTIONS
# starts a section at each line that matches the ICU regular expression REGEX
# (--sections=REGEX; an empty REGEX is none). REGEX reaches the packer as one argument,
# whatever it holds; in CMake it is best written as a bracket argument, [[^Chapter \d+]].
# reader_volume_source(VAR NAME MANUSCRIPT [options]) gives only the generated sources, for
# targets of their own (tests, for example).
#
#   reader_add_volume_series(NAME MANUSCRIPT [ENCODING NAME] [GUTENBERG] [SECTIONS REGEX])
#
# (installed package only) packs a manuscript too long for one volume into a series with
# reader-pack --series and adds one executable per volume, NAME-1, NAME-2, ... The packer
# counts the volumes when CMake configures, with the same options, and CMake configures again
# when the manuscript changes.

get_filename_component(READER_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The image is assembled (.incbin), with the C++ compiler's driver where the project has no C;
# where the objects are not ELF (a Windows program, WebAssembly) it is an array in the generated
# source instead.
if(WIN32 OR EMSCRIPTEN)
  set(READER_EMBED_AS_ARRAY TRUE)
else()
  set(READER_EMBED_AS_ARRAY FALSE)
  if(NOT CMAKE_ASM_COMPILER AND NOT CMAKE_C_COMPILER)
    set(CMAKE_ASM_COMPILER "${CMAKE_CXX_COMPILER}")
  endif()
  enable_language(ASM)
endif()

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

# The assembly file generated beside SOURCE (NAME.cpp: NAME.S), which takes in the image; none
# where the image is an array in SOURCE.
function(reader_embedded_image_assembly VAR SOURCE)
  set(assembly "")
  if(NOT READER_EMBED_AS_ARRAY)
    string(REGEX REPLACE "\\.cpp$" ".S" assembly "${SOURCE}")
  endif()
  set(${VAR} "${assembly}" PARENT_SCOPE)
endfunction()

# Generates the source SOURCE and its assembly file that carry IMAGE, for the executable NAME
# (SOURCE alone, with the image as an array, where the objects are not ELF).
function(reader_embedded_image_source SOURCE NAME IMAGE)
  reader_volume_tools()
  set(source "${SOURCE}")
  if(READER_EMBED_AS_ARRAY)
    add_custom_command(
      OUTPUT "${source}"
      COMMAND $<TARGET_FILE:${embed}> --array "${IMAGE}" "${source}"
      DEPENDS ${embed_depends} "${IMAGE}"
      COMMENT "Embedding the volume of ${NAME}"
      VERBATIM)
    return()
  endif()
  reader_embedded_image_assembly(assembly "${source}")
  add_custom_command(
    OUTPUT "${assembly}" "${source}"
    COMMAND $<TARGET_FILE:${embed}> "${IMAGE}" "${assembly}" "${source}"
    DEPENDS ${embed_depends} "${IMAGE}"
    COMMENT "Embedding the volume of ${NAME}"
    VERBATIM)
  # .incbin reads the image when the file is assembled.
  set_source_files_properties("${assembly}" PROPERTIES OBJECT_DEPENDS "${IMAGE}")
endfunction()

# Appends VALUE to the CMake code in VAR as one bracket argument ([==[ and a line end, VALUE,
# ]==], with as many = as make a closing bracket that VALUE does not hold), so that code run
# later passes it on as it is: no variable, escape, list or generator expression in it is
# expanded and no shell sees it.
function(reader_append_argument VAR VALUE)
  string(LENGTH "${VALUE}" length)
  set(equals "")
  while(TRUE)
    string(FIND "${VALUE}]${equals}]" "]${equals}]" at)
    if(at EQUAL length)
      break()
    endif()
    string(APPEND equals "=")
  endwhile()
  set(${VAR} "${${VAR}} [${equals}[\n${VALUE}]${equals}]" PARENT_SCOPE)
endfunction()

# The options ENCODING, GUTENBERG and SECTIONS among the calling function's arguments from the
# index FIRST on (read from ARGV# as they are, so that a regular expression keeps its
# semicolons and backslashes), as the packer's arguments in pack_options, CMake code of bracket
# arguments.
macro(reader_pack_options FIRST)
  cmake_parse_arguments(PARSE_ARGV ${FIRST} volume "GUTENBERG" "ENCODING;SECTIONS" "")
  if(volume_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${CMAKE_CURRENT_FUNCTION}: unknown arguments ${volume_UNPARSED_ARGUMENTS}")
  endif()
  set(pack_options "")
  string(LENGTH "${volume_ENCODING}" volume_length)
  if(volume_length GREATER 0)
    reader_append_argument(pack_options --encoding)
    reader_append_argument(pack_options "${volume_ENCODING}")
  endif()
  if(volume_GUTENBERG)
    reader_append_argument(pack_options --gutenberg)
  endif()
  string(LENGTH "${volume_SECTIONS}" volume_length)
  if(volume_length GREATER 0)
    reader_append_argument(pack_options "--sections=${volume_SECTIONS}")
  endif()
endmacro()

# Writes the script SCRIPT that runs the packer (cmake -DPACK=PROGRAM -P SCRIPT) with the
# arguments in ARGUMENTS (CMake code of bracket arguments), failing where the packer fails. The
# packer's arguments are in the script, not on a command line, so that outside text among them
# passes as it is; the script is written only when it changes, and the images depend on it, so
# that other options pack them again.
function(reader_write_pack_script SCRIPT ARGUMENTS)
  string(CONCAT text
         "# Generated by ReaderVolume.cmake: runs reader-pack with the volume's options.\n"
         "execute_process(COMMAND \"\${PACK}\"${ARGUMENTS} RESULT_VARIABLE result)\n"
         "if(NOT result EQUAL 0)\n"
         "  message(FATAL_ERROR \"reader-pack failed (\${result}); its messages are above\")\n"
         "endif()\n")
  set(old "")
  if(EXISTS "${SCRIPT}")
    file(READ "${SCRIPT}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${SCRIPT}" "${text}")
  endif()
endfunction()

function(reader_volume_source VAR NAME MANUSCRIPT)
  reader_pack_options(3)
  reader_packed_volume_source(source ${NAME} "${MANUSCRIPT}" "${pack_options}")
  set(${VAR} "${source}" PARENT_SCOPE)
endfunction()

# reader_volume_source with the packer's options as reader_pack_options gives them.
function(reader_packed_volume_source VAR NAME MANUSCRIPT pack_options)
  get_filename_component(manuscript "${MANUSCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  reader_volume_tools()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_volume")
  set(image "${dir}/${NAME}.img")
  set(arguments "${pack_options}")
  reader_append_argument(arguments "${manuscript}")
  reader_append_argument(arguments -o)
  reader_append_argument(arguments "${image}")
  reader_write_pack_script("${dir}/pack.cmake" "${arguments}")
  add_custom_command(
    OUTPUT "${image}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} "-DPACK=$<TARGET_FILE:${pack}>" -P "${dir}/pack.cmake"
    DEPENDS ${pack_depends} "${manuscript}" "${dir}/pack.cmake"
    COMMENT "Packing the volume ${MANUSCRIPT}"
    VERBATIM)
  set(source "${dir}/${NAME}_volume.cpp")
  reader_embedded_image_source("${source}" ${NAME} "${image}")
  reader_embedded_image_assembly(assembly "${source}")
  set(${VAR} "${source}" ${assembly} PARENT_SCOPE)
endfunction()

# reader_add_volume exists once the program's entry app/main.cpp does (callers test for it
# with if(COMMAND reader_add_volume)); an installed package links the entry from its library
# reader::reader_main.
if(EXISTS "${READER_SOURCE_DIR}/app/main.cpp" OR READER_INSTALLED_PACKAGE)
  function(reader_add_volume TARGET MANUSCRIPT)
    reader_pack_options(2)
    reader_packed_volume_source(source ${TARGET} "${MANUSCRIPT}" "${pack_options}")
    reader_volume_executable(${TARGET} "${source}")
  endfunction()

  function(reader_add_volume_series NAME MANUSCRIPT)
    reader_pack_options(2)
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
    set(count_command "")
    reader_append_argument(count_command "${pack_program}")
    reader_append_argument(count_command --stats)
    reader_append_argument(count_command --series)
    reader_append_argument(count_command "${manuscript}")
    cmake_language(EVAL CODE "execute_process(COMMAND ${count_command} ${pack_options}
                                              RESULT_VARIABLE pack_result
                                              OUTPUT_VARIABLE pack_out ERROR_VARIABLE pack_err)")
    if(NOT pack_result EQUAL 0 OR NOT pack_out MATCHES "^volumes: ([0-9]+)")
      # The packer's messages as they are (a FATAL_ERROR text would be wrapped).
      message(NOTICE "${pack_err}")
      message(FATAL_ERROR "reader_add_volume_series(${NAME}): the manuscript does not pack "
                          "with these options (reader-pack's messages are above)")
    endif()
    set(count ${CMAKE_MATCH_1})
    reader_volume_tools()
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_series")
    reader_remove_old_series_volumes(${NAME} "${dir}" ${count})
    set(images)
    foreach(part RANGE 1 ${count})
      list(APPEND images "${dir}/${NAME}-${part}.img")
    endforeach()
    set(arguments "${pack_options}")
    reader_append_argument(arguments --series)
    reader_append_argument(arguments "${dir}/${NAME}")
    reader_append_argument(arguments "${manuscript}")
    reader_write_pack_script("${dir}/pack.cmake" "${arguments}")
    add_custom_command(
      OUTPUT ${images}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND ${CMAKE_COMMAND} "-DPACK=$<TARGET_FILE:${pack}>" -P "${dir}/pack.cmake"
      DEPENDS ${pack_depends} "${manuscript}" "${dir}/pack.cmake"
      COMMENT "Packing the ${count} volumes of ${MANUSCRIPT}"
      VERBATIM)
    foreach(part RANGE 1 ${count})
      set(source "${dir}/${NAME}-${part}_volume.cpp")
      reader_embedded_image_source("${source}" ${NAME}-${part} "${dir}/${NAME}-${part}.img")
      reader_volume_executable(${NAME}-${part} "${source}")
    endforeach()
  endfunction()

  # A series that got shorter: its volumes beyond the new count (the images in its own folder,
  # their generated sources and the executables built from them) are removed, each only when
  # the image is a volume image (the header and whole text blocks) whose title ends in its part
  # number, " k/N"; any other file of such a name is left as it is.
  function(reader_remove_old_series_volumes NAME dir count)
    math(EXPR part "${count} + 1")
    while(EXISTS "${dir}/${NAME}-${part}.img")
      set(image "${dir}/${NAME}-${part}.img")
      file(SIZE "${image}" size)
      math(EXPR blocks "(${size} - 36946) / 64512")
      math(EXPR whole "36946 + ${blocks} * 64512")
      if(NOT size EQUAL whole OR blocks LESS 1 OR blocks GREATER 7)
        message(WARNING "${image} is not a volume of the series ${NAME}; left as it is")
        break()
      endif()
      file(READ "${image}" length OFFSET 3 LIMIT 1 HEX)
      math(EXPR length "0x${length}")
      file(READ "${image}" title OFFSET 4 LIMIT ${length})
      string(STRIP "${title}" title)  # file(READ) ends the text with a line end
      if(NOT title MATCHES "(^| )${part}/([0-9]+)$" OR CMAKE_MATCH_2 LESS part)
        message(WARNING "${image} is not a volume of the series ${NAME}; left as it is")
        break()
      endif()
      file(REMOVE "${image}" "${dir}/${NAME}-${part}_volume.cpp"
           "${dir}/${NAME}-${part}_volume.S" "${CMAKE_CURRENT_BINARY_DIR}/${NAME}-${part}")
      message(STATUS "${NAME}: volume ${part} removed; the series has ${count} volume(s) now")
      math(EXPR part "${part} + 1")
    endwhile()
  endfunction()

  # The executable TARGET: the program's entry and the generated sources of its volume.
  function(reader_volume_executable TARGET source)
    list(GET source 0 source)
    reader_embedded_image_assembly(assembly "${source}")
    if(TARGET reader::reader_main)
      add_executable(${TARGET} "${source}" ${assembly})
      target_link_libraries(${TARGET} PRIVATE reader::reader_main)
    elseif(EMSCRIPTEN)
      # In a web build: the page TARGET.html, one file.
      add_executable(${TARGET} "${READER_SOURCE_DIR}/app/main.cpp" "${source}")
      target_link_libraries(${TARGET} PRIVATE reader_core reader_web)
      set_target_properties(${TARGET} PROPERTIES SUFFIX ".html")
      # The page carries no debug information; the HTML minifier is not run (Debian's
      # emscripten 3.1.6 fails to call it).
      target_link_options(${TARGET} PRIVATE -g0 -sMINIFY_HTML=0)
      # Debian's emscripten finds its own acorn (which its link runs) only through NODE_PATH.
      if(EXISTS /usr/share/nodejs/acorn)
        set_target_properties(${TARGET} PROPERTIES CXX_LINKER_LAUNCHER
                              "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
      endif()
      return()
    else()
      add_executable(${TARGET} "${READER_SOURCE_DIR}/app/main.cpp" "${source}" ${assembly})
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
      target_link_options(${TARGET} PRIVATE LINKER:--gc-sections LINKER:--as-needed)
      # READER_STRIP: the executable carries no debug information (the symbol table stays, for
      # profiles and backtraces). Unset, it is on but in Debug and None builds: a packager's
      # None build with -g keeps the debug information for its own stripping.
      if(DEFINED READER_STRIP)
        set(strip "$<BOOL:${READER_STRIP}>")
      else()
        set(strip "$<NOT:$<CONFIG:Debug,None>>")
      endif()
      target_link_options(${TARGET} PRIVATE "$<${strip}:LINKER:--strip-debug>")
      # READER_STATIC: linked fully statically, with no program interpreter, so that the volume
      # starts on any x86-64 Linux whatever its C library (static-pie where the toolchain has it,
      # keeping address randomisation). Beside -static-libstdc++, g++ links a static-pie with the
      # shared C library again, so that one is only for the other case.
      if(READER_STATIC)
        include(CheckLinkerFlag)
        check_linker_flag(CXX "-static-pie" READER_LINKER_STATIC_PIE)
        if(READER_LINKER_STATIC_PIE)
          target_link_options(${TARGET} PRIVATE -static-pie)
        else()
          target_link_options(${TARGET} PRIVATE -static)
        endif()
      else()
        target_link_options(${TARGET} PRIVATE -static-libstdc++ -static-libgcc)
      endif()
    endif()
  endfunction()
endif()
