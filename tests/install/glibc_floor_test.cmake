# cmake -DPROGRAM=... -DREADME=... -P glibc_floor_test.cmake
#
# The highest glibc symbol version that PROGRAM (a volume executable) asks for is the floor the
# README states ("needs glibc X.Y or newer"), and it asks for no packed relative relocations
# (GLIBC_ABI_DT_RELR, which glibc older than 2.36 refuses).
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -V "${PROGRAM}" RESULT_VARIABLE rc OUTPUT_VARIABLE versions)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -V ${PROGRAM} failed")
endif()
if(versions MATCHES "GLIBC_ABI_DT_RELR")
  message(FATAL_ERROR "${PROGRAM} needs packed relative relocations (GLIBC_ABI_DT_RELR)")
endif()
string(REGEX MATCHALL "Name: GLIBC_[0-9]+(\\.[0-9]+)+" names "${versions}")
set(highest 0)
foreach(name ${names})
  string(REPLACE "Name: GLIBC_" "" version "${name}")
  if(version VERSION_GREATER highest)
    set(highest ${version})
  endif()
endforeach()
file(READ "${README}" readme)
if(NOT readme MATCHES "needs glibc ([0-9]+(\\.[0-9]+)+) or newer")
  message(FATAL_ERROR "the README states no glibc floor (\"needs glibc X.Y or newer\")")
endif()
set(stated ${CMAKE_MATCH_1})
if(NOT highest VERSION_EQUAL stated)
  message(FATAL_ERROR "${PROGRAM} needs glibc ${highest}; the README says ${stated}")
endif()
