#pragma once

#include <string>

namespace reader {

// "U+2665 BLACK HEART SUIT": the code and the character's Unicode name (a control character's
// name is its alias, "U+001B ESCAPE"; a code with no name, such as an unassigned one, alone).
std::string DescribeCharacter(char32_t c);

}  // namespace reader
