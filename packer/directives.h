#pragma once

// How the packer takes a manuscript line: a text line, or a directive (a line that begins with
// one "@") and which kind. The packer and the series packer both classify lines here.

#include <optional>
#include <string_view>

namespace reader {

enum class LineRole {
  kText,     // a line of the volume ("@@" included: a text line that begins with "@")
  kHeader,   // a header directive (@title, @menu, @wrap, ...): it holds for the whole volume
  kSection,  // @section: the next text line starts a section
  kUnknown,  // a directive the packer does not know: an error
};

// A directive line in its parts: "@name", the value (without the blanks around it), and the
// 1-based column where the value starts.
struct DirectiveParts {
  std::u32string_view name;
  std::u32string_view value;
  size_t valueColumn;
};

// The parts of a directive line; nothing for a text line.
std::optional<DirectiveParts> SplitDirective(std::u32string_view chars);

LineRole RoleOf(std::u32string_view chars);

}  // namespace reader
