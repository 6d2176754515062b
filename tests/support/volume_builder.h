#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reader::test {

// A volume image (header and text blocks) packed from manuscript text by the packer, as the
// volume build packs it: directives such as @title, @section, @output, @scheme, @margin, @menu,
// then one text line per line. The text is taken as code page 437 bytes (so a test can write
// "\xB3" for a box character); the title defaults to "test". A manuscript the packer refuses
// fails the calling test (and gives a one-line volume).
//
// A manuscript whose first line is "@unchecked" is built by MakeUncheckedVolume instead.
std::vector<uint8_t> MakeVolume(std::string_view manuscript);

// An image the packer would refuse, for the reader's own limits (a line over 255 characters,
// for example): plain (not phrase-coded) lines with their bytes as they are, tags as markup
// codes, the directives @title, @titleline, @info, @scheme, @margin, @menustyle, @output, @menu
// and @section, and no checks.
std::vector<uint8_t> MakeUncheckedVolume(std::string_view manuscript);

// `count` text lines "<prefix>1" .. "<prefix>count", each ending in a line feed: the body of a
// long test volume.
std::string NumberedLines(int count, std::string_view prefix = "Line ");

}  // namespace reader::test
