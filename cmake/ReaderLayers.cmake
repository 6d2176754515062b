# The reader's code is one static library per layer, each linking the layer below it:
#
#   reader_host <- reader_console <- reader_volume <- reader_ui <- reader_search, reader_output
#   <- reader_app (the key loop and the start-up), and reader_volume <- reader_pack_lib.
#
# A layer's headers are visible only to that layer and the ones that link it: each library's
# include folder is a folder of its own in the build tree that holds one link, to its source
# folder. A lower layer that includes a higher one's header does not compile;
# tools/check-layers says the same before the build.
#
#   reader_layer_library(TARGET FOLDER SOURCES...)
#
# Each function and each object is a section of its own, so that the executables' link leaves
# out the ones they do not use (--gc-sections).
#
#   reader_rarely_run(TARGET SOURCES...)
#
# marks sources of TARGET whose code a start runs once or not at all and that no loop over the
# volume's lines runs (the command line, the saved position, the printer channels, the boxes):
# the optimised builds make it small (-Os) rather than fast, since an executable's code is mapped
# and resident whole at every start.
function(reader_layer_library target folder)
  add_library(${target} STATIC ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  set(include_root "${PROJECT_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${include_root}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${include_root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${include_root}>)
  # The warnings are this project's own; an installed library does not pass them on.
  target_link_libraries(${target} PUBLIC $<BUILD_INTERFACE:reader_warnings>)
endfunction()

function(reader_rarely_run target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND
                 PROPERTY COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Os>)
  endif()
endfunction()
