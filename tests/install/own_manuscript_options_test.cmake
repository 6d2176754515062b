# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DCC=... -DPACKER=...
#       -DNOVEL=... -P own_manuscript_options_test.cmake
#
# The reader's own build packs READER_MANUSCRIPT with READER_MANUSCRIPT_GUTENBERG and
# READER_MANUSCRIPT_SECTIONS: a Project Gutenberg text whose chapter headings only the whole
# pattern matches, as it is (blanks, quotes, a semicolon, $ and \, a CMake variable reference and
# a generator expression taken literally), packs to the image that PACKER makes of it with the
# same options given directly. A pattern that is no regular expression fails the build with the
# packer's message. Only the image is built (a Ninja target of its own), not the reader.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(build "${WORK_DIR}/build")
set(image "${build}/app/reader_volume/reader.img")

# The novel with headings such as CHAPTER 2 "; $ \ ${x} $<1:y>.
file(READ "${NOVEL}" text)
string(REGEX REPLACE "\nCHAPTER ([0-9]+)\r?\n" "\nCHAPTER \\1 \"; $ \\\\ \${x} $<1:y>\n" text
       "${text}")
set(manuscript "${WORK_DIR}/novel.txt")
file(WRITE "${manuscript}" "${text}")
set(sections [==[^CHAPTER [0-9]+ "; \$ \\ \Q${x} $<1:y>\E$]==])

# execute_process itself, not run(): an argument list would split the pattern at its semicolon.
execute_process(COMMAND "${PACKER}" --gutenberg "--sections=${sections}" --stats "${manuscript}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nsections: ([0-9]+)\n" OR CMAKE_MATCH_1 LESS 10)
  message(FATAL_ERROR "the headings are not sections: ${out}${err}")
endif()
execute_process(COMMAND "${PACKER}" --gutenberg "--sections=${sections}" "${manuscript}" -o
                        "${WORK_DIR}/want.img" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the packer: ${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
                        "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
                        -DCMAKE_BUILD_TYPE=Debug -DREADER_BUILD_TESTS=OFF
                        -DREADER_BUILD_BENCHMARKS=OFF "-DREADER_MANUSCRIPT=${manuscript}"
                        -DREADER_MANUSCRIPT_GUTENBERG=ON "-DREADER_MANUSCRIPT_SECTIONS=${sections}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree does not configure: ${out}${err}")
endif()
run(${CMAKE_COMMAND} --build "${build}" --target app/reader_volume/reader.img --parallel 4)
if(NOT run_rc EQUAL 0)
  message(FATAL_ERROR "the image does not build: ${run_out}${run_err}")
endif()
file(SHA256 "${WORK_DIR}/want.img" want)
file(SHA256 "${image}" got)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the build's image is not the packer's")
endif()

run(${CMAKE_COMMAND} "-DREADER_MANUSCRIPT_SECTIONS=^(CHAPTER" "${build}")
run(${CMAKE_COMMAND} --build "${build}" --target app/reader_volume/reader.img)
if(run_rc EQUAL 0 OR NOT "${run_out}${run_err}" MATCHES
                       "reader-pack: --sections: the pattern is not a regular expression")
  message(FATAL_ERROR "a bad pattern: exit ${run_rc}, ${run_out}${run_err}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
