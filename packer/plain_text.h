#pragma once

// Plain-text books as they are published, made manuscripts: lines that match a pattern start
// sections (--sections=REGEX), and a Project Gutenberg text (--gutenberg) has its header and
// licence taken apart, its title set and its chapter headings made sections.

#include <string>
#include <string_view>
#include <vector>

#include "packer/source_text.h"

namespace reader {

struct PlainTextOptions {
  bool gutenberg = false;
  std::string sections;  // an ICU regular expression a section's heading line matches; empty:
                         // the chapter headings of a Gutenberg text
};

struct ImportedText {
  std::vector<SourceLine> lines;      // the manuscript, each line numbered as in the file
  std::vector<std::string> warnings;  // "FILE:LINE: warning: ..."
};

// The pattern's fault ("the pattern ... is not a regular expression: ..."), or empty.
std::string CheckSectionPattern(std::string_view pattern);

// The manuscript of a plain text. Every line of the text is a text line ("@" at its start is
// doubled); a line that matches the pattern starts a section named by the line (its blanks
// trimmed, cut to 40 characters), except in runs of matching lines with only empty lines
// between: the last of them starts a section (with the one before it, when that is of another
// kind: a book's heading before its first chapter's, one section named by both); the others are
// a table of contents and start none, and its last entry starts none either when the contents
// do not list it and it comes again later. With `gutenberg`, the text between the
// "*** START OF" and "*** END OF" lines is the book, @title comes from the "Title:" line (cut to
// 30 characters with a warning), and the header and licence around it are the last section,
// "Licence".
ImportedText ImportPlainText(std::vector<SourceLine> lines, const PlainTextOptions& options,
                             std::string_view shownName);

}  // namespace reader
