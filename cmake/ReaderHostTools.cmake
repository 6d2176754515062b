# The build-machine tools of a cross build (a Windows or a browser reader): the packer, the
# embedding tool and the tool that writes the reader's folding table run on the build machine,
# so they are built for it, from this source, in a build folder of their own (host-tools/ in the
# build folder), when CMake configures, and again at every build so that a change to the packer
# reaches the volumes. They are imported as reader::reader-pack, reader::reader-embed and
# reader::reader-fold-table, as an installed package imports the first two, so the volume builds
# and reader_add_volume_series (which runs the packer when CMake configures) work unchanged.
set(READER_HOST_TOOLS_DIR "${CMAKE_BINARY_DIR}/host-tools")
set(host_tools_args -S "${PROJECT_SOURCE_DIR}" -B "${READER_HOST_TOOLS_DIR}" -G "${CMAKE_GENERATOR}"
    -DREADER_HOST_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release)
if(CMAKE_MAKE_PROGRAM)
  list(APPEND host_tools_args "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}")
endif()
message(STATUS "Building the packer for the build machine in ${READER_HOST_TOOLS_DIR}")
# The cross toolchain's settings are not passed on: the nested configure finds the machine's own
# compiler.
execute_process(COMMAND "${CMAKE_COMMAND}" ${host_tools_args}
                RESULT_VARIABLE host_tools_result OUTPUT_QUIET ERROR_VARIABLE host_tools_err)
if(host_tools_result EQUAL 0)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${READER_HOST_TOOLS_DIR}"
                          --target reader-pack reader-embed reader-fold-table
                  RESULT_VARIABLE host_tools_result OUTPUT_VARIABLE host_tools_err
                  ERROR_VARIABLE host_tools_err)
endif()
if(NOT host_tools_result EQUAL 0)
  message(NOTICE "${host_tools_err}")
  message(FATAL_ERROR "the packer for the build machine does not build (a C++ compiler, ICU "
                      "and terminfo's headers for the build machine are needed)")
endif()

set(READER_HOST_PACK "${READER_HOST_TOOLS_DIR}/packer/reader-pack")
set(READER_HOST_EMBED "${READER_HOST_TOOLS_DIR}/tools/reader-embed")
set(READER_HOST_FOLD_TABLE "${READER_HOST_TOOLS_DIR}/host/reader-fold-table")
add_custom_target(reader_host_tools
                  COMMAND "${CMAKE_COMMAND}" --build "${READER_HOST_TOOLS_DIR}"
                          --target reader-pack reader-embed reader-fold-table
                  BYPRODUCTS "${READER_HOST_PACK}" "${READER_HOST_EMBED}"
                             "${READER_HOST_FOLD_TABLE}"
                  COMMENT "Building the packer for the build machine" VERBATIM)
add_executable(reader::reader-pack IMPORTED GLOBAL)
set_target_properties(reader::reader-pack PROPERTIES IMPORTED_LOCATION "${READER_HOST_PACK}")
add_executable(reader::reader-embed IMPORTED GLOBAL)
set_target_properties(reader::reader-embed PROPERTIES IMPORTED_LOCATION "${READER_HOST_EMBED}")
add_executable(reader::reader-fold-table IMPORTED GLOBAL)
set_target_properties(reader::reader-fold-table PROPERTIES
                      IMPORTED_LOCATION "${READER_HOST_FOLD_TABLE}")
set(READER_HOST_TOOLS_TARGET reader_host_tools)
