// make_chapter_manuscript TITLE OUTPUT: writes the manuscript of a long generated novel with a
// section per chapter (the volume the terminal fault tests run on: they need only a long text).

#include <fstream>
#include <iostream>
#include <string>

#include "tests/soak/chapter_manuscript.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_chapter_manuscript TITLE OUTPUT\n";
    return 2;
  }
  // 31 chapters of some 250 lines, as long as a short novel.
  std::ofstream out(argv[2], std::ios::binary);
  out << reader::soak::ChapterManuscript(reader::soak::GeneratedNovel(31, 60), argv[1]);
  return out ? 0 : 1;
}
