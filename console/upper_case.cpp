/*
 * Upper-cases a copy of the text; its length never changes.
 */
#include "console/upper_case.h"

namespace reader {

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCaseChar(c);
  return result;
}

}  // namespace reader
