#pragma once

#include <string>

namespace reader::soak {

// Manuscript text for a novel's plain text: a title, information lines, phrase coding, both
// output commands, and a section for every line that begins with "CHAPTER ".
std::string ChapterManuscript(const std::string& novel, const std::string& title);

// The plain text of a long novel made up for tests that need only a long text: `chapters`
// chapters, each a line "CHAPTER N" and `paragraphs` paragraphs of a few wrapped lines.
std::string GeneratedNovel(int chapters, int paragraphs);

}  // namespace reader::soak
