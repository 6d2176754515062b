# cmake -DBUILD_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DHIDE=... -DNOVEL=...
#       -P author_project_test.cmake
#
# Installs the build into WORK_DIR/prefix, checks what lands where, and builds a tiny author
# project that uses find_package(reader), reader_add_volume and reader_add_volume_series (with
# the packer's options: an encoding, a Project Gutenberg text, NOVEL, as a series, and sections
# found by a regular expression), then runs what it built. The author's project configures
# with the ICU headers hidden (HIDE is hide_folders.sh): the package asks only for what its
# libraries link.

include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
if(NOT (run_rc EQUAL 0))
  message(FATAL_ERROR "cmake --install failed: ${run_out}${run_err}")
endif()
foreach(file bin/reader bin/reader-pack share/man/man1/reader.1 share/man/man1/reader-pack.1
             lib/cmake/reader/readerConfig.cmake lib/cmake/reader/ReaderVolume.cmake
             share/doc/reader/LICENSE share/doc/reader/ncurses.txt
             share/doc/reader/cxx-runtime.txt share/doc/reader/icu.txt
             share/doc/reader/glibc-static.txt)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed programs run from the prefix.
# A bad scheme is a usage error: the message on standard error, exit code 2.
run("${prefix}/bin/reader" 19)
if(NOT (run_rc EQUAL 2))
  message(FATAL_ERROR "installed reader: exit ${run_rc}")
endif()
if(NOT (run_err MATCHES "Valid colours 0\\.\\.18") OR NOT (run_out STREQUAL ""))
  message(FATAL_ERROR "installed reader: '${run_out}' '${run_err}'")
endif()

find_program(MAN man)
if(MAN)
  run(${MAN} -M "${prefix}/share/man" -w reader-pack)
  if(NOT (run_out MATCHES "man1/reader-pack\\.1"))
    message(FATAL_ERROR "man does not find reader-pack: ${run_out}${run_err}")
  endif()
endif()

# An author's project, with nothing of the source tree but the installed package.
set(project "${WORK_DIR}/author")
# The sections of parts.txt start at headings that only the whole pattern matches, as it is:
# blanks, quotes, a semicolon, $ and \ in it, and a CMake variable reference and generator
# expression taken literally (\Q...\E).
set(parts_sections [==[^Part "[a-z]+"; \$[0-9] \\ \Q${x} $<1:y>\E$]==])
# The project's CMakeLists.txt, with the pattern of parts.txt and more arguments for the
# Gutenberg series.
function(write_project parts_sections pride_options)
  file(WRITE "${project}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(tiny_book CXX)
find_package(reader 0.1 REQUIRED)
reader_add_volume(tiny_book tiny_book.txt)
reader_add_volume(latin_book latin_book.txt ENCODING latin1)
reader_add_volume_series(long_book long_book.txt ENCODING cp1252)
]=])
  file(APPEND "${project}/CMakeLists.txt"
       "reader_add_volume(parts parts.txt SECTIONS [===[${parts_sections}]===])\n"
       "reader_add_volume_series(pride pride.txt GUTENBERG ${pride_options})\n")
endfunction()
write_project("${parts_sections}" "")
file(WRITE "${project}/parts.txt" [==[
@title Parts
An opening line.
Part "one"; $1 \ ${x} $<1:y>
The first part.
Part "two"; $2 \ ${x} $<1:y>
The second part.
]==])
configure_file("${NOVEL}" "${project}/pride.txt" COPYONLY)
# Latin-1 and cp1252 manuscripts: the é is byte E9, the curly quotes of cp1252 93 and 94.
string(ASCII 233 e_acute)
string(ASCII 147 left_quote)
string(ASCII 148 right_quote)
file(WRITE "${project}/latin_book.txt" "@title Caf${e_acute}\nUn caf${e_acute}.\n")
file(WRITE "${project}/tiny_book.txt" [=[
@title A Tiny Book
@info Made outside the reader's source tree.
@section First
The first line.
@section Second
The <b>second</b> line, in “curly quotes”.
]=])
# A book too long for one volume: sections of 7000 lines, two to a volume.
function(write_long_book sections)
  string(REPEAT "A line of the long book.\n" 7000 section_text)
  set(text "@title A Long Book\n@info Made in parts, ${left_quote}quoted${right_quote}.\n")
  foreach(k RANGE 1 ${sections})
    string(APPEND text "@section Section ${k}\n${section_text}")
  endforeach()
  file(WRITE "${project}/long_book.txt" "${text}")
endfunction()
write_long_book(3)

# The exported targets name no library by a path of the machine that built it (terminfo's is
# found again where the package is used).
file(GLOB exported "${prefix}/lib/cmake/reader/readerTargets*.cmake")
foreach(file ${exported})
  file(STRINGS "${file}" paths REGEX "(^|[\";:])/[^\";]*\\.(a|so)")
  if(paths)
    message(FATAL_ERROR "${file} names a library of the building machine: ${paths}")
  endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S "${project}" -B "${project}/build" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}")
run(bash "${HIDE}" /usr/include/unicode -- ${configure})
if(run_rc EQUAL 77)
  message(STATUS "no mount namespace: configured with the ICU headers in place")
  run(${configure})
endif()
if(NOT (run_rc EQUAL 0))
  message(FATAL_ERROR "the author's project does not configure: ${run_out}${run_err}")
endif()
run(${CMAKE_COMMAND} --build "${project}/build")
if(NOT (run_rc EQUAL 0))
  message(FATAL_ERROR "the author's project does not build: ${run_out}${run_err}")
endif()
# The program carries the author's volume.
run("${project}/build/tiny_book" --version)
if(NOT (run_rc EQUAL 0))
  message(FATAL_ERROR "the author's volume: exit ${run_rc}")
endif()
if(NOT (run_out MATCHES "Volume: A Tiny Book, 2 lines")
   OR NOT run_out MATCHES "\nCopyright [^\n]*; MIT licence; see --licence\n")
  message(FATAL_ERROR "the author's volume: '${run_out}'")
endif()
run("${project}/build/latin_book" --version)
if(NOT (run_out MATCHES "Volume: Café, 1 line\n"))
  message(FATAL_ERROR "the author's Latin-1 volume: '${run_out}${run_err}'")
endif()

# The sections of parts.txt start at its two headings.
set(parts one two)
set(ordinals first second)
foreach(index 0 1)
  math(EXPR section "${index} + 1")
  list(GET parts ${index} part)
  list(GET ordinals ${index} ordinal)
  run("${project}/build/parts" --dump=section:${section})
  if(NOT run_rc EQUAL 0 OR NOT run_out STREQUAL
     "Part \"${part}\"; $${section} \\ \${x} $<1:y>\nThe ${ordinal} part.\n")
    message(FATAL_ERROR "parts, section ${section}: exit ${run_rc}, '${run_out}${run_err}'")
  endif()
endforeach()

# The Gutenberg series: as many volumes as the packer makes of the text, each titled from its
# Title: line with its part number, with the packer's lines.
run("${prefix}/bin/reader-pack" --gutenberg --stats --series "${project}/pride.txt")
if(NOT run_rc EQUAL 0 OR NOT run_out MATCHES "^volumes: ([0-9]+)\n" OR CMAKE_MATCH_1 LESS 2)
  message(FATAL_ERROR "reader-pack --gutenberg --stats --series: '${run_out}${run_err}'")
endif()
set(pride_count ${CMAKE_MATCH_1})
set(pride_stats "${run_out}")
foreach(part RANGE 1 ${pride_count})
  string(REGEX MATCH "\nvolume ${part}: [^\n]*, lines ([0-9]+)," lines "${pride_stats}")
  run("${project}/build/pride-${part}" --version)
  if(NOT run_out MATCHES
     "\nVolume: Pride and Prejudice ${part}/${pride_count}, ${CMAKE_MATCH_1} lines\n")
    message(FATAL_ERROR "pride-${part}: '${run_out}${run_err}', the packer: ${pride_stats}")
  endif()
endforeach()
math(EXPR beyond "${pride_count} + 1")
if(EXISTS "${project}/build/pride-${beyond}")
  message(FATAL_ERROR "pride-${beyond} was built for a series of ${pride_count}")
endif()

# It carries the notices of what is linked into it.
run("${project}/build/tiny_book" --licence)
file(READ "${prefix}/share/doc/reader/ncurses.txt" ncurses_notice)
file(READ "${prefix}/share/doc/reader/LICENSE" licence)
string(FIND "${run_out}" "${licence}" at_licence)
string(FIND "${run_out}" "${ncurses_notice}" at_ncurses)
if(NOT run_rc EQUAL 0 OR at_licence EQUAL -1 OR at_ncurses EQUAL -1
   OR NOT run_out MATCHES "GCC Runtime Library Exception" OR run_out MATCHES "GNU C Library")
  message(FATAL_ERROR "the author's volume --licence: exit ${run_rc}, '${run_out}'")
endif()

# Neither the installed reader nor the author's executable carries debug information.
find_program(READELF readelf)
if(READELF)
  foreach(program "${prefix}/bin/reader" "${project}/build/tiny_book")
    run(${READELF} --section-headers "${program}")
    if(run_out MATCHES "\\.debug_")
      message(FATAL_ERROR "debug information in ${program}")
    endif()
  endforeach()
endif()

# A packager's build (None, with -g) keeps the debug information; READER_STRIP=ON leaves it
# out again.
function(check_debug_information build_type flags strip want)
  set(build "${project}/build-${build_type}-${strip}")
  set(strip_option)
  if(NOT strip STREQUAL "unset")
    set(strip_option "-DREADER_STRIP=${strip}")
  endif()
  run(${CMAKE_COMMAND} -S "${project}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}"
      "-DCMAKE_BUILD_TYPE=${build_type}" "-DCMAKE_CXX_FLAGS=${flags}" ${strip_option})
  if(NOT (run_rc EQUAL 0))
    message(FATAL_ERROR "${build_type} ${strip}: does not configure: ${run_out}${run_err}")
  endif()
  run(${CMAKE_COMMAND} --build "${build}" --target tiny_book)
  if(NOT (run_rc EQUAL 0))
    message(FATAL_ERROR "${build_type} ${strip}: does not build: ${run_out}${run_err}")
  endif()
  run(${READELF} --section-headers "${build}/tiny_book")
  if(run_out MATCHES "\\.debug_info")
    set(has TRUE)
  else()
    set(has FALSE)
  endif()
  if(NOT has STREQUAL want)
    message(FATAL_ERROR "${build_type} ${flags} READER_STRIP=${strip}: debug information ${has}")
  endif()
endfunction()
if(READELF)
  check_debug_information(None -g unset TRUE)
  check_debug_information(None -g ON FALSE)
  check_debug_information(Release -g unset FALSE)
endif()

# A manuscript with a fault fails the author's build with the packer's message.
file(APPEND "${project}/tiny_book.txt" "@bogus\n")
run(${CMAKE_COMMAND} --build "${project}/build")
if(run_rc EQUAL 0)
  message(FATAL_ERROR "a faulty manuscript built")
endif()
if(NOT (run_out MATCHES "tiny_book\\.txt:7:"))
  message(FATAL_ERROR "no packer message for the fault: ${run_out}")
endif()

# The series: volumes long_book-1 .. long_book-COUNT start, and each image has its part number.
function(check_series count)
  foreach(part RANGE 1 ${count})
    # The program starts: it answers a colour scheme it does not have.
    run("${project}/build/long_book-${part}" 19)
    if(NOT ("${run_out}${run_err}" MATCHES "Valid colours 0\\.\\.18"))
      message(FATAL_ERROR "long_book-${part}: exit ${run_rc}, '${run_out}${run_err}'")
    endif()
    # The title's length byte and characters, behind the block count and margin.
    file(READ "${project}/build/long_book_series/long_book-${part}.img" title OFFSET 3 LIMIT 16
         HEX)
    string(HEX "A Long Book ${part}/${count}" want)
    if(NOT title STREQUAL "0f${want}")
      message(FATAL_ERROR "long_book-${part}.img has the title bytes ${title}")
    endif()
  endforeach()
  math(EXPR beyond "${count} + 1")
  if(EXISTS "${project}/build/long_book-${beyond}")
    message(FATAL_ERROR "long_book-${beyond} was built for a series of ${count}")
  endif()
endfunction()
check_series(2)

# A longer manuscript: the build counts again and makes the third volume (the tiny book's
# fault mended first).
file(READ "${project}/tiny_book.txt" tiny_text)
string(REPLACE "@bogus\n" "" tiny_text "${tiny_text}")
file(WRITE "${project}/tiny_book.txt" "${tiny_text}")
write_long_book(5)
run(${CMAKE_COMMAND} --build "${project}/build")
if(NOT (run_rc EQUAL 0))
  message(FATAL_ERROR "the longer series does not build: ${run_out}${run_err}")
endif()
check_series(3)

# A shorter manuscript: the build counts again and removes the third volume, its image and its
# executable; a file of the series' names that is not one of its volumes stays.
write_long_book(3)
file(WRITE "${project}/build/long_book_series/long_book-4.img" "not a volume")
run(${CMAKE_COMMAND} --build "${project}/build")
if(NOT (run_rc EQUAL 0))
  message(FATAL_ERROR "the shorter series does not build: ${run_out}${run_err}")
endif()
check_series(2)
if(EXISTS "${project}/build/long_book_series/long_book-3.img")
  message(FATAL_ERROR "the old third volume's image stays")
endif()
if(NOT EXISTS "${project}/build/long_book_series/long_book-4.img")
  message(FATAL_ERROR "a file that is no volume of the series was removed")
endif()

# A fault in the series' manuscript fails the build (CMake counts again) with its message.
file(APPEND "${project}/long_book.txt" "@bogus\n")
run(${CMAKE_COMMAND} --build "${project}/build")
if(run_rc EQUAL 0
   OR NOT "${run_out}${run_err}" MATCHES "long_book\\.txt:21006: unknown directive")
  message(FATAL_ERROR "a fault in the series: exit ${run_rc}, ${run_out}${run_err}")
endif()

# A pattern that is no regular expression fails the build with the packer's message: a volume's
# when it is packed, a series' when CMake counts its volumes (the long book's fault mended first).
write_long_book(3)
foreach(bad volume series)
  if(bad STREQUAL "volume")
    write_project("^(Part" "")
  else()
    write_project("${parts_sections}" "SECTIONS [[^(Part]]")
  endif()
  run(${CMAKE_COMMAND} --build "${project}/build")
  if(run_rc EQUAL 0 OR NOT "${run_out}${run_err}" MATCHES
                         "reader-pack: --sections: the pattern is not a regular expression")
    message(FATAL_ERROR "a bad pattern of a ${bad}: exit ${run_rc}, ${run_out}${run_err}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
