/*
 * Turns fuzzer bytes into a manuscript image: a header record followed by text blocks of equal
 * size. Header fields are drawn first, then the lines, which are laid out in blocks; sections and
 * menu come last because they depend on how many lines were kept. Each draw uses up input, so a
 * change in their order changes the image a given input produces. Past the end of the input every
 * draw sees 0.
 */
#include "fuzz/image_from_input.h"

#include <algorithm>

#include "fuzz/line_model.h"

namespace reader::fuzz {

namespace {

std::string Text(FuzzInput& in, int capacity) {
  std::string s;
  for (int n = in.Below(capacity + 1); n > 0; --n) s += static_cast<char>(in.Byte());
  return s;
}

// Stored bytes of one line; a byte 13 becomes 14. Cut until its decoded text with the margin
// stays within 255 characters.
std::string Line(FuzzInput& in, bool phraseCoded, int margin) {
  std::string bytes;
  // About one line in four may reach 255 bytes; the others stay below 40.
  const int length = in.Below(4) == 0 ? in.Below(256) : in.Below(40);
  for (int i = 0; i < length && !in.empty(); ++i) {
    uint8_t b = in.Byte();
    // Byte 13 ends a line inside a block, so a stored one would split the line in two.
    if (b == 13) b = 14;
    bytes += static_cast<char>(b);
  }
  while (!bytes.empty() && ModelLineText(bytes, phraseCoded, true).size() + margin > 255) {
    bytes.pop_back();
  }
  return bytes;
}

}  // namespace

FuzzImage ImageFromInput(FuzzInput& in) {
  FuzzImage out;
  ManuscriptHeader h;
  const uint8_t flags = in.Byte();
  const bool phraseCoded = flags & 1;
  const int margin = (flags & 2) ? in.Below(81) : 0;
  h.setLeftMargin(static_cast<uint8_t>(margin));
  h.setSchemeNumber(static_cast<uint8_t>(in.Below(19)));
  h.setShortTitle(Text(in, 30));
  h.setMenuStyle(static_cast<uint8_t>(in.Below(4)));  // 0 is corrected by the menu
  h.setPhraseCoded(phraseCoded ? static_cast<uint8_t>(1 + in.Below(255)) : 0);
  h.setOutputRights(in.Byte());
  const int titles = in.Below(4);
  h.setTitleLineCount(static_cast<uint8_t>(titles));
  for (int k = 1; k <= titles; ++k) h.setTitleLine(k, Text(in, 40));
  const int infos = in.Below(11);
  h.setInfoLineCount(static_cast<uint8_t>(infos));
  for (int k = 1; k <= infos; ++k) h.setInfoLine(k, Text(in, 58));

  // Distinct lines, then copies of them to fill several blocks now and then.
  const int distinct = 1 + in.Below(64);
  std::vector<std::string> unique;
  for (int i = 0; i < distinct; ++i) unique.push_back(Line(in, phraseCoded, margin));
  const int copies = (flags & 4) ? 1 + in.Below(400) : 1;
  for (int c = 0; c < copies; ++c) {
    for (const std::string& line : unique) {
      if (out.lines.size() < header_layout::kMaxLines) out.lines.push_back(line);
    }
  }

  // Blocks: a line that does not fit in what is left starts the next one.
  std::vector<std::string> blocks(1);
  size_t kept = 0;
  for (const std::string& line : out.lines) {
    // The extra 1 is the closing '\r'.
    if (blocks.back().size() + line.size() + 1 > kTextBlockSize) {
      // Lines that would need a further block are dropped; the resize below removes them from
      // out.lines too, so it matches the image.
      if (blocks.size() == header_layout::kMaxBlocks) break;
      h.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(kept));
      blocks.emplace_back();
    }
    // Offsets count from the start of the line's own block: lines of 3 and 5 bytes in a new block
    // get 0 and 4.
    h.setLineIndex(static_cast<int>(kept + 1), static_cast<uint16_t>(blocks.back().size()));
    blocks.back() += line;
    blocks.back() += '\r';
    ++kept;
  }
  out.lines.resize(kept);
  const auto lineCount = static_cast<uint16_t>(kept);
  h.setLineCount(lineCount);
  h.setBlockLastLine(static_cast<int>(blocks.size()), lineCount);
  h.setBlockCount(static_cast<uint8_t>(blocks.size()));

  // Sections: rising starts within the lines; the menu has all of them or none.
  const int wanted = in.Below(std::min<int>(header_layout::kMaxSections, lineCount) + 1);
  std::vector<uint16_t> starts;
  uint16_t next = static_cast<uint16_t>(1 + in.Below(3));
  for (int k = 0; k < wanted && next <= lineCount; ++k) {
    starts.push_back(next);
    // The step is at least 1, so starts rise strictly and no two sections share a line.
    next = static_cast<uint16_t>(next + 1 + in.Below(in.Below(2) ? 4 : 200));
  }
  h.setSectionCount(static_cast<uint8_t>(starts.size()));
  for (size_t k = 0; k < starts.size(); ++k) h.setSectionStart(static_cast<int>(k + 1), starts[k]);
  const bool menu = starts.size() <= 56 && in.Below(4) != 0;
  h.setMenuEntryCount(menu ? static_cast<uint8_t>(starts.size()) : 0);
  if (menu) {
    for (size_t k = 0; k < starts.size(); ++k)
      h.setMenuEntry(static_cast<int>(k + 1), Text(in, 40));
  }

  out.image = h.Record();
  for (std::string& block : blocks) {
    // Blank padding makes each block full size, so block k (from 0) begins k * kTextBlockSize
    // bytes after the header.
    block.resize(kTextBlockSize, ' ');
    out.image.insert(out.image.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace reader::fuzz
