# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DCC=... -P this
#
# A packager's build (CMAKE_BUILD_TYPE=None, -g) twice, in two build folders of different names:
# reader-pack comes out byte-identical, and the reader keeps its debug information.
file(REMOVE_RECURSE "${WORK_DIR}")
foreach(folder first second-build)
  set(build "${WORK_DIR}/${folder}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
                          "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
                          -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-g -DCMAKE_C_FLAGS=-g
                          -DREADER_BUILD_TESTS=OFF -DREADER_BUILD_BENCHMARKS=OFF
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring ${folder} failed: ${out}${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" --target reader-pack reader
                          --parallel 4
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building ${folder} failed: ${out}${err}")
  endif()
endforeach()
file(SHA256 "${WORK_DIR}/first/packer/reader-pack" first)
file(SHA256 "${WORK_DIR}/second-build/packer/reader-pack" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "reader-pack differs between the two build folders")
endif()
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} --section-headers "${WORK_DIR}/first/reader"
                OUTPUT_VARIABLE sections)
if(NOT sections MATCHES "\\.debug_info")
  message(FATAL_ERROR "the reader of a None build with -g lost its debug information")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
