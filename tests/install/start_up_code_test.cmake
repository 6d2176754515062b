# cmake -DREADER=... -DLIST=... -P start_up_code_test.cmake
#
# The code a start runs to its first screen (LIST, written by tools/order-start-up-code) is
# linked in front of the rest of READER's code and fits in the two 64 KiB windows that the
# kernel maps around the pages a start touches; more would bring a third window into memory at
# every start. A list whose sections have mostly left the program (renamed or rewritten code)
# has to be written again.

find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} --wide --section-headers "${READER}" OUTPUT_VARIABLE headers
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf ${READER}: exit ${rc}")
endif()
set(field "[ \t]+([0-9a-f]+)")
if(NOT headers MATCHES "\\.init[ \t]+PROGBITS${field}")
  message(FATAL_ERROR "no .init section in ${READER}")
endif()
set(code_start "0x${CMAKE_MATCH_1}")
if(NOT headers MATCHES "\\.text\\.start_up[ \t]+PROGBITS${field}${field}${field}")
  message(FATAL_ERROR "${READER} has no start-up code section")
endif()
math(EXPR start "0x${CMAKE_MATCH_1}")
math(EXPR size "0x${CMAKE_MATCH_3}")
math(EXPR windows "(${start} + ${size} - 1) / 65536 - ${code_start} / 65536 + 1")
if(windows GREATER 2)
  message(FATAL_ERROR "the start-up code (${size} bytes from ${start}) spreads over ${windows} "
                      "64 KiB windows: make it smaller, or accept a third window and change "
                      "this check")
endif()

file(STRINGS "${LIST}" summary REGEX "; [0-9]+ bytes\\.$")
if(NOT summary MATCHES "; ([0-9]+) bytes\\.$")
  message(FATAL_ERROR "${LIST} gives no byte count")
endif()
set(listed ${CMAKE_MATCH_1})
math(EXPR least "${listed} * 3 / 4")
if(size LESS least)
  message(FATAL_ERROR "of the ${listed} bytes of start-up code in ${LIST}, the program has "
                      "${size}: run tools/order-start-up-code")
endif()
message(STATUS "start-up code: ${size} bytes in ${windows} windows (${listed} listed)")
