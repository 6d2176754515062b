/*
 * Turns a novel's plain text into manuscript markup line by line, and builds a repeatable novel
 * from a fixed word list, whose chapter lines the conversion turns into sections.
 */
#include "tests/soak/chapter_manuscript.h"

#include <iterator>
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
    // getline splits at the line feed only, so text with CRLF ends would otherwise carry a CR into
    // the manuscript.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("CHAPTER ")) manuscript += "@section " + line + "\n";
    // Doubling the sign keeps a text line apart from the directives: "@home" goes out as "@@home".
    if (line.starts_with("@")) manuscript += "@";
    manuscript += line + "\n";
  }
  return manuscript;
}

std::string GeneratedNovel(int chapters, int paragraphs) {
  static const char* const kWords[] = {"the",  "morning", "was",    "long", "and",  "every",
                                       "room", "of",      "house",  "had",  "its",  "letter",
                                       "walk", "before",  "dinner", "she",  "said", "nothing"};
  std::string novel;
  // Runs on across lines and chapters, so lines do not all start with the same word.
  unsigned word = 0;
  for (int chapter = 1; chapter <= chapters; ++chapter) {
    novel += "CHAPTER " + std::to_string(chapter) + "\n\n";
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
      // Three to five lines of 60 to 70 columns, then an empty line.
      const int lines = 3 + (chapter + paragraph) % 3;
      for (int l = 0; l < lines; ++l) {
        std::string line;
        // The word that reaches 60 ends the line: at most 59 + 1 + 7 = 67 characters, before any
        // full stop.
        while (line.size() < 60) {
          line += (line.empty() ? "" : " ") + std::string(kWords[word++ % std::size(kWords)]);
        }
        novel += line + (l + 1 == lines ? ".\n" : "\n");
      }
      novel += "\n";
    }
  }
  return novel;
}

}  // namespace reader::soak
