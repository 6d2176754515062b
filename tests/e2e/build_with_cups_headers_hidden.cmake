# Builds the reader from SOURCE_DIR afresh in SCRATCH/build, carrying MANUSCRIPT, with every CUPS
# header hidden behind one that fails the compile: no part of the program may need them.
# cmake -DSOURCE_DIR=... -DSCRATCH=... -DMANUSCRIPT=... -DGENERATOR=... -DCXX=... -DCC=... -P this
file(REMOVE_RECURSE ${SCRATCH})
set(hidden ${SCRATCH}/hidden-headers)
foreach(header adminutil array backend cups dir file http i18n ipp language ppd pwg raster
               sidechannel transcode versioning)
  file(WRITE ${hidden}/cups/${header}.h "#error \"the CUPS headers are hidden in this build\"\n")
endforeach()

# The hiding works: a file that includes a CUPS header does not compile.
file(WRITE ${SCRATCH}/probe.cpp "#include <cups/cups.h>\nint main() { return 0; }\n")
execute_process(COMMAND ${CXX} -I${hidden} -fsyntax-only ${SCRATCH}/probe.cpp
                RESULT_VARIABLE probe OUTPUT_QUIET ERROR_QUIET)
if(probe EQUAL 0)
  message(FATAL_ERROR "the hidden CUPS headers were not hidden")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH}/build -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
                        -DCMAKE_BUILD_TYPE=Debug -DREADER_WERROR=ON -DREADER_BUILD_TESTS=OFF
                        -DREADER_BUILD_BENCHMARKS=OFF -DREADER_MANUSCRIPT=${MANUSCRIPT}
                        -DCMAKE_CXX_FLAGS=-I${hidden} -DCMAKE_C_FLAGS=-I${hidden}
                RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring with the CUPS headers hidden failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH}/build --target reader --parallel 4
                RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building with the CUPS headers hidden failed")
endif()
