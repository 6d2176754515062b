# cmake -DPROGRAM=... -DNM=... [-DEMULATOR=...] -P licence_notices_test.cmake
#
# --licence shows the reader's licence and the notice of every library whose code the program
# carries, and of no other: each library (name@symbol@phrase) is told by a symbol that only its
# code defines, read from the program's own symbol table with nm, and its notice by a phrase of
# it.
set(libraries
    "ncurses' libtinfo@setupterm@terminfo's library, libtinfo, from ncurses"
    "GCC's C++ runtime@__gxx_personality_(v0|seh0)@GCC Runtime Library Exception"
    "the GNU C Library@__libc_start_main@carries the GNU C Library"
    "the mingw-w64 run time@mainCRTStartup@Copyright 2009-2016 the mingw-w64 project"
    "mingw-w64's gdtoa@__gdtoa@Copyright 1997-2001 Lucent Technologies"
    "mingw-w64's getopt@getopt_internal@Copyright 2000 The NetBSD Foundation"
    "winpthreads@_pthread_cancelling@-- winpthreads\n")

execute_process(COMMAND ${NM} "${PROGRAM}" RESULT_VARIABLE rc OUTPUT_VARIABLE symbols)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM}: exit ${rc}")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --licence RESULT_VARIABLE rc
                OUTPUT_VARIABLE shown)
string(REPLACE "\r\n" "\n" shown "${shown}")
if(NOT rc EQUAL 0 OR NOT shown MATCHES "^MIT License\n")
  message(FATAL_ERROR "--licence: exit ${rc}, '${shown}'")
endif()

set(faults "")
set(carried 0)
foreach(library ${libraries})
  string(REPLACE "@" ";" fields "${library}")
  list(GET fields 0 name)
  list(GET fields 1 symbol)
  list(GET fields 2 phrase)
  # A symbol the program defines (in its code or data), not one it takes from a shared library.
  string(REGEX MATCH "\n[0-9a-fA-F]+ [TtDdBbRr] (${symbol})\n" defined "\n${symbols}")
  string(FIND "${shown}" "${phrase}" at)
  if(defined AND at EQUAL -1)
    string(APPEND faults "the program carries ${name} (${symbol}) but shows no notice of it\n")
  elseif(NOT defined AND NOT at EQUAL -1)
    string(APPEND faults "the program shows the notice of ${name} but does not carry it\n")
  endif()
  if(defined)
    math(EXPR carried "${carried} + 1")
  endif()
endforeach()
if(carried EQUAL 0)
  string(APPEND faults "no library of the table found in the symbols: is nm right?\n")
endif()
if(faults)
  message(FATAL_ERROR "${faults}--licence shows:\n${shown}")
endif()
