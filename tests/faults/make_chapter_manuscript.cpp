// make_chapter_manuscript NOVEL TITLE OUTPUT: writes the manuscript of a novel with a section per
// chapter (the volume the terminal fault tests run on).

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/soak/chapter_manuscript.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_chapter_manuscript NOVEL TITLE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string novel{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (novel.empty()) {
    std::cerr << argv[1] << ": cannot read the novel\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << reader::soak::ChapterManuscript(novel, argv[2]);
  return out ? 0 : 1;
}
