# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DCC=... -DHIDE=...
#       -DGTEST_CONFIG_DIR=... -P without_googletest_test.cmake
#
# The quick start needs only the build's dependencies: with GoogleTest hidden (HIDE,
# hide_folders.sh, mounts empty folders over its headers and its CMake package), the tree
# configures with one message that the tests are off, and the reader and the packer build.
# And BUILD_TESTING=OFF, CMake's switch, leaves the tests out.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(hidden /usr/include/gtest /usr/include/gmock "${GTEST_CONFIG_DIR}")
set(build "${WORK_DIR}/no-gtest")
# The hiding works: the header is not there for a command in the namespace.
run(bash "${HIDE}" ${hidden} -- test -e /usr/include/gtest/gtest.h)
if(run_rc EQUAL 77)
  message(STATUS "no mount namespace: GoogleTest cannot be hidden here")
elseif(run_rc EQUAL 0)
  message(FATAL_ERROR "GoogleTest was not hidden")
else()
  run(bash "${HIDE}" ${hidden} -- ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}"
      -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}"
      -DREADER_BUILD_BENCHMARKS=OFF)
  if(NOT run_rc EQUAL 0)
    message(FATAL_ERROR
            "without GoogleTest the tree does not configure:\n${run_out}${run_err}")
  endif()
  string(REGEX MATCHALL "The tests are off: GoogleTest is not installed" said "${run_out}")
  list(LENGTH said times)
  if(NOT times EQUAL 1)
    message(FATAL_ERROR
            "the configure said ${times} times that the tests are off:\n${run_out}${run_err}")
  endif()
  run(bash "${HIDE}" ${hidden} -- ${CMAKE_COMMAND} --build "${build}" --target reader reader-pack
      --parallel 4)
  if(NOT run_rc EQUAL 0)
    message(FATAL_ERROR "without GoogleTest the reader and the packer do not build:\n"
                        "${run_out}${run_err}")
  endif()
endif()

set(build "${WORK_DIR}/testing-off")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_C_COMPILER=${CC}" -DBUILD_TESTING=OFF
    -DREADER_BUILD_BENCHMARKS=OFF)
if(NOT run_rc EQUAL 0)
  message(FATAL_ERROR "BUILD_TESTING=OFF does not configure:\n${run_out}${run_err}")
endif()
run(${CMAKE_CTEST_COMMAND} --test-dir "${build}" -N)
if(NOT run_out MATCHES "Total Tests: 0")
  message(FATAL_ERROR "BUILD_TESTING=OFF still has tests:\n${run_out}${run_err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
