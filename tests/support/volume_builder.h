#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reader::test {

// A volume image (header and text blocks) packed from manuscript text, as the volume build packs
// it: directives such as @title, @section, @output, @scheme, @margin, @menu, then one text line
// per line. A manuscript the packer refuses fails the calling test.
std::vector<uint8_t> MakeVolume(std::string_view manuscript);

// `count` text lines "<prefix>1" .. "<prefix>count", each ending in a line feed: the body of a
// long test volume.
std::string NumberedLines(int count, std::string_view prefix = "Line ");

}  // namespace reader::test
