# cmake -DPROGRAM=... -DINPUTS=... -DSCRATCH=... -P leaves_no_files.cmake
#
# Runs PROGRAM over INPUTS with TMPDIR set to the empty folder SCRATCH: it succeeds, and the
# folder is empty again afterwards (whatever the program made there, it removed).
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${SCRATCH}" "${PROGRAM}" "${INPUTS}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM}: exit ${rc}\n${out}${err}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true "${SCRATCH}/*")
if(left)
  message(FATAL_ERROR "left behind in TMPDIR: ${left}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
