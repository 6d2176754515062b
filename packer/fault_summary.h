#pragma once

// What a manuscript's character faults have in common, said once: the script that most of its
// characters without a code page 437 form are in, or text that was UTF-8 read as cp1252 and
// saved again as UTF-8.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace reader {

// The cause of the characters without a form (each with its count) when most of them are in
// one script other than Latin: "the manuscript is in Cyrillic script, which code page 437
// cannot show"; nothing otherwise.
std::optional<std::string> ScriptSummary(const std::map<char32_t, long>& unmappable);

// How many sequences of the line are UTF-8 of a character above U+007F read as cp1252 (or
// Latin-1) characters: "â€œ" for “, "Ã©" for é.
int CountDoubleEncoded(std::u32string_view chars);

inline constexpr std::string_view kDoubleEncodedSummary =
    "the file looks like UTF-8 read as cp1252 and saved again as UTF-8; convert it back "
    "(iconv -f utf-8 -t cp1252, then pack the result)";

}  // namespace reader
