#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "volume/manuscript_header.h"

namespace reader::fuzz {

// A volume image made from fuzzer bytes that keeps every invariant the packer guarantees: 1 to
// 16800 lines, no CR inside a line, decoded lines within 255 characters with the margin, lines
// whole in blocks of 64512 bytes (at most 7), rising block ends and section starts, a menu of 0
// or sectionCount entries, strings within their capacities. Anything else is left to the bytes.
struct FuzzImage {
  std::vector<uint8_t> image;
  std::vector<std::string> lines;  // the stored bytes of each line, without its CR
};

FuzzImage ImageFromInput(FuzzInput& in);

}  // namespace reader::fuzz
