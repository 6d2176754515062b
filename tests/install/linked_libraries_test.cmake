# cmake -DREADER=... -DPACKER=... -P linked_libraries_test.cmake
#
# Unicode's tables are the packer's alone: reader-pack loads ICU, the reader (and every volume
# an author ships) loads none of it.

function(runtime_libraries program out)
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${program}" RESOLVED_DEPENDENCIES_VAR resolved
       UNRESOLVED_DEPENDENCIES_VAR unresolved)
  set(${out} "${resolved};${unresolved}" PARENT_SCOPE)
endfunction()

runtime_libraries("${READER}" reader_libraries)
if(reader_libraries MATCHES "libicu")
  message(FATAL_ERROR "the reader loads ICU: ${reader_libraries}")
endif()
runtime_libraries("${PACKER}" packer_libraries)
if(NOT packer_libraries MATCHES "libicuuc")
  message(FATAL_ERROR "reader-pack does not load ICU: ${packer_libraries}")
endif()
