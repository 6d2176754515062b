# Packages of what cmake --install puts in place (the reader with the default volume, the packer,
# the CMake package, the man pages, the licence and the notices):
#
#   cpack -G DEB    reader_VERSION_ARCH.deb, for apt install ./reader_*.deb
#   cpack -G TGZ    reader-VERSION-Linux.tar.gz, to unpack under a prefix of one's own
#
# The .deb asks for the shared libraries its programs load (dpkg-shlibdeps: libc, ICU), and for
# what an author's project needs to build a volume with the package: CMake, a C++ compiler and
# terminfo's static library.

set(CPACK_PACKAGE_NAME reader)
set(CPACK_PACKAGE_VENDOR "the reader developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(READER_PACKAGE_CONTACT "the reader developers <reader@example.org>"
    CACHE STRING "The maintainer named in the packages")
set(CPACK_PACKAGE_CONTACT "${READER_PACKAGE_CONTACT}")
set(CPACK_GENERATOR TGZ DEB)
# cpack --config CPackSourceConfig.cmake: the source tarball, which runs every test on its own
# (the novels are in tests/data); build folders and Git's are left out.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/build[^/]*/" "/\\.cache/")
# The tarball's paths below its top folder are those of the install prefix.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cmake (>= 3.25), g++ | clang, libncurses-dev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ninja-build, libcups2")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The packer reader-pack, the reader with its handbook, and the CMake package\nwith which an author's project builds a book into a reader executable\n(find_package(reader), reader_add_volume).")

include(CPack)
