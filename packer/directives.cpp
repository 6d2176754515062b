/*
 * Splits a manuscript line that starts with a single "@" into name, value and column, and sorts it
 * by exact, case-sensitive name; RoleOf goes through SplitDirective, so both agree on what a text
 * line is.
 */
#include "packer/directives.h"

#include <algorithm>
#include <iterator>

namespace reader {

namespace {

constexpr std::u32string_view kHeaderDirectives[] = {
    U"@title",     U"@titleline", U"@info",    U"@scheme", U"@margin",
    U"@menustyle", U"@output",    U"@phrases", U"@menu",   U"@wrap",
};

bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::optional<DirectiveParts> SplitDirective(std::u32string_view chars) {
  if (chars.empty() || chars[0] != '@' || (chars.size() >= 2 && chars[1] == '@'))
    return std::nullopt;
  // "@title  Moby " gives nameEnd 6 and valueStart 8, so the name is "@title", the value "Moby"
  // and valueColumn 9. A lone "@" is a directive with an empty value, which RoleOf calls kUnknown.
  size_t nameEnd = 1;
  while (nameEnd < chars.size() && !IsBlank(chars[nameEnd])) ++nameEnd;
  size_t valueStart = nameEnd;
  while (valueStart < chars.size() && IsBlank(chars[valueStart])) ++valueStart;
  size_t valueEnd = chars.size();
  while (valueEnd > valueStart && chars[valueEnd - 1] == ' ') --valueEnd;
  return DirectiveParts{chars.substr(0, nameEnd), chars.substr(valueStart, valueEnd - valueStart),
                        valueStart + 1};
}

LineRole RoleOf(std::u32string_view chars) {
  const std::optional<DirectiveParts> directive = SplitDirective(chars);
  if (!directive) return LineRole::kText;
  if (directive->name == U"@section") return LineRole::kSection;
  if (std::find(std::begin(kHeaderDirectives), std::end(kHeaderDirectives), directive->name) !=
      std::end(kHeaderDirectives))
    return LineRole::kHeader;
  return LineRole::kUnknown;
}

}  // namespace reader
