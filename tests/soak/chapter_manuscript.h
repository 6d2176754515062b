#pragma once

#include <string>

namespace reader::soak {

// Manuscript text for a novel's plain text: a title, information lines, phrase coding, both
// output commands, and a section for every line that begins with "CHAPTER ".
std::string ChapterManuscript(const std::string& novel, const std::string& title);

}  // namespace reader::soak
