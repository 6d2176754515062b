# cmake -DBUILD_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P package_test.cmake
#
# cpack makes the .deb and the tarball of the build. The .deb, unpacked with dpkg -x into a
# scratch root, holds the programs, the CMake package, the man pages and the notices, and an
# author's project builds a volume against it; the tarball holds the same files.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(packages "${WORK_DIR}/packages")
foreach(generator DEB TGZ)
  run(${CMAKE_CPACK_COMMAND} -G ${generator} -B "${packages}"
      --config "${BUILD_DIR}/CPackConfig.cmake")
  if(NOT run_rc EQUAL 0)
    message(FATAL_ERROR "cpack -G ${generator} failed:\n${run_out}${run_err}")
  endif()
endforeach()
file(GLOB deb "${packages}/reader_*.deb")
file(GLOB tarball "${packages}/reader-*.tar.gz")
list(LENGTH deb debs)
list(LENGTH tarball tarballs)
if(NOT debs EQUAL 1 OR NOT tarballs EQUAL 1)
  message(FATAL_ERROR "cpack made ${debs} .deb and ${tarballs} tarballs: ${deb} ${tarball}")
endif()

set(files bin/reader bin/reader-pack share/man/man1/reader.1 share/man/man1/reader-pack.1
          lib/cmake/reader/readerConfig.cmake share/doc/reader/LICENSE
          share/doc/reader/ncurses.txt share/doc/reader/cxx-runtime.txt share/doc/reader/icu.txt)
set(root "${WORK_DIR}/root")
find_program(DPKG dpkg)
find_program(DPKG_DEB dpkg-deb)
if(DPKG AND DPKG_DEB)
  run(${DPKG} -x "${deb}" "${root}")
  if(NOT run_rc EQUAL 0)
    message(FATAL_ERROR "dpkg -x ${deb} failed:\n${run_out}${run_err}")
  endif()
  foreach(file ${files})
    if(NOT EXISTS "${root}/usr/${file}")
      message(FATAL_ERROR "not in the .deb: /usr/${file}")
    endif()
  endforeach()
  run(${DPKG_DEB} --field "${deb}" Package Depends)
  if(NOT run_out MATCHES "Package: reader\n" OR NOT run_out MATCHES "libicu")
    message(FATAL_ERROR "the .deb's control fields: ${run_out}")
  endif()

  # An author's project against the unpacked package.
  set(project "${WORK_DIR}/author")
  file(WRITE "${project}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(packaged_book CXX)
find_package(reader REQUIRED)
reader_add_volume(packaged_book book.txt)
]=])
  file(WRITE "${project}/book.txt" "@title A Packaged Book\n@section One\nThe only line.\n")
  run(${CMAKE_COMMAND} -S "${project}" -B "${project}/build" -G "${GENERATOR}"
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${root}/usr")
  if(NOT run_rc EQUAL 0)
    message(FATAL_ERROR "the author's project does not configure:\n${run_out}${run_err}")
  endif()
  run(${CMAKE_COMMAND} --build "${project}/build")
  if(NOT run_rc EQUAL 0)
    message(FATAL_ERROR "the author's project does not build:\n${run_out}${run_err}")
  endif()
  run("${project}/build/packaged_book" --version)
  if(NOT run_rc EQUAL 0 OR NOT run_out MATCHES "Volume: A Packaged Book, 1 line\n")
    message(FATAL_ERROR "the packaged volume: exit ${run_rc}, '${run_out}'")
  endif()
endif()

run(${CMAKE_COMMAND} -E tar tzf "${tarball}")
foreach(file ${files})
  if(NOT run_out MATCHES "(^|\n)reader-[^/\n]*/${file}\n")
    message(FATAL_ERROR "not in the tarball: ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
