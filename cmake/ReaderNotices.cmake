# The notices of the libraries that this build links into the reader, beside LICENSE: what
# --licence prints and what the installation puts in share/doc/reader.
#   terminal (Linux): terminfo's libtinfo from ncurses and GCC's C++ runtime;
#   Windows (mingw-w64, linked statically): GCC's C++ runtime and the mingw-w64 run time (its C
#     run time and winpthreads);
#   web page (emscripten): emscripten's run time (its JavaScript, musl, dlmalloc, libc++,
#     libc++abi and compiler-rt).
# A statically linked Linux reader adds the GNU C Library's (READER_STATIC_NOTICES).
if(EMSCRIPTEN)
  set(READER_NOTICES notices/emscripten.txt)
  set(READER_STATIC_NOTICES)
elseif(WIN32)
  set(READER_NOTICES notices/cxx-runtime.txt notices/mingw-w64.txt)
  set(READER_STATIC_NOTICES)
else()
  set(READER_NOTICES notices/ncurses.txt notices/cxx-runtime.txt)
  set(READER_STATIC_NOTICES notices/glibc-static.txt)
endif()
