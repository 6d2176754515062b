/*
 * Turns a novel's plain text into manuscript text in one pass: a fixed block of directives first,
 * then the novel's lines in order, with a section directive put in ahead of a chapter heading.
 */
#include "tests/soak/chapter_manuscript.h"

#include <sstream>

namespace reader::soak {

std::string ChapterManuscript(const std::string& novel, const std::string& title) {
  std::string manuscript = "@title " + title + "\n@titleline " + title +
                           "\n@info A novel, with a section per chapter.\n@info\n@info Keys: "
                           "F find, R repeat, P print, T to file, M menu.\n@phrases on\n"
                           "@output both\n";
  std::istringstream in(novel);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("CHAPTER ")) manuscript += "@section " + line + "\n";
    // A text line such as "@home" goes out as "@@home", which sets it apart from a directive.
    if (line.starts_with("@")) manuscript += "@";
    manuscript += line + "\n";
  }
  return manuscript;
}

}  // namespace reader::soak
