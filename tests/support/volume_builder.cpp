/*
 * Turns manuscript text into volume images for tests, by one of two routes. MakeVolume normally
 * hands the text to the real packer and reports its errors as test failures; a first line of
 * "@unchecked" sends the rest to a small builder here instead. That builder first collects text
 * lines and directives in a Manuscript, then fills in the header's counts and tables, and last
 * lays the lines out in text blocks, recording their positions in the header before it is written
 * in front of them.
 */
#include "tests/support/volume_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "packer/pack.h"
#include "volume/manuscript_header.h"

namespace reader::test {

namespace {
// The newline is part of the match, so the marker must be the whole first line; with a CR before
// the newline the text goes to the packer.
constexpr std::string_view kUncheckedLine = "@unchecked\n";
}  // namespace

std::vector<uint8_t> MakeVolume(std::string_view manuscript) {
  if (manuscript.starts_with(kUncheckedLine)) {
    return MakeUncheckedVolume(manuscript.substr(kUncheckedLine.size()));
  }
  PackOptions options;
  options.encoding = SourceEncoding::kCp437;
  PackResult packed = PackManuscript(manuscript, "test.txt", options);
  // The image is a member of packed, which a plain return would copy; hence the explicit move.
  if (packed.ok()) return std::move(packed.image);
  // ADD_FAILURE marks the test as failed without leaving the function, so every error is listed.
  for (const std::string& error : packed.errors) ADD_FAILURE() << error;
  // A volume of one line, so that the failing test still runs on a sound image.
  return PackManuscript("The test's manuscript did not pack.\n", "test.txt").image;
}

namespace {

// What the unchecked builder keeps of a manuscript.
struct Manuscript {
  ManuscriptHeader header;
  std::vector<std::string> lines;
  // Entry k of this list and of entries belong to the same section; Directive appends to both
  // together.
  std::vector<uint16_t> sectionStarts;
  std::vector<std::string> entries;
  std::vector<std::string> titleLines;
  std::vector<std::string> infoLines;
  bool menu = true;
};

// Replaces each known tag by its one-byte code: "<b>Hi</b>", nine characters, becomes the four
// bytes 6, H, i, 5. Tags are matched exactly and need not be paired; anything else, such as "<B>"
// or a tag cut off by the line's end, is copied as it stands.
std::string TextLineBytes(std::string_view line) {
  static constexpr std::pair<std::string_view, char> kTags[] = {
      {"<b>", 6}, {"</b>", 5}, {"<i>", 16}, {"</i>", 17}, {"<u>", 3}, {"</u>", 4}};
  std::string out;
  for (size_t i = 0; i < line.size();) {
    bool tag = false;
    for (const auto& [text, code] : kTags) {
      if (line.substr(i, text.size()) == text) {
        out += code;
        i += text.size();
        tag = true;
        break;
      }
    }
    if (tag) continue;
    out += line[i];
    ++i;
  }
  return out;
}

void Directive(Manuscript& m, std::string_view line) {
  const size_t blank = line.find_first_of(" \t");
  // For "@margin  5" the first blank is at 7, so the name is the six characters from 1 on and the
  // value is "5".
  const std::string_view name =
      line.substr(1, blank == std::string_view::npos ? line.npos : blank - 1);
  std::string_view value;
  if (blank != std::string_view::npos) {
    value = line.substr(blank);
    // A value of blanks only makes the search return npos; min turns that into the whole length
    // and leaves an empty value.
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
  }
  // Called only by the directives that need a number, since std::stoi throws when the value does
  // not start with one.
  const auto number = [&] { return static_cast<uint8_t>(std::stoi(std::string(value))); };
  if (name == "title") {
    m.header.setShortTitle(value);
  } else if (name == "titleline") {
    m.titleLines.emplace_back(value);
  } else if (name == "info") {
    m.infoLines.emplace_back(value);
  } else if (name == "scheme") {
    m.header.setSchemeNumber(number());
  } else if (name == "margin") {
    m.header.setLeftMargin(number());
  } else if (name == "menustyle") {
    m.header.setMenuStyle(number());
  } else if (name == "output") {
    // Any word other than these three, and an empty value too, gives 3.
    const uint8_t rights = value == "none" ? 0 : value == "print" ? 1 : value == "file" ? 2 : 3;
    m.header.setOutputRights(rights);
  } else if (name == "menu") {
    m.menu = value != "off";
  } else if (name == "phrases" || name == "wrap") {
    // The stand-in always stores plain lines and never wraps.
  } else if (name == "section") {
    m.sectionStarts.push_back(static_cast<uint16_t>(m.lines.size() + 1));
    m.entries.emplace_back(value);
  } else {
    ADD_FAILURE() << "unknown directive: " << line;
  }
}

}  // namespace

std::vector<uint8_t> MakeUncheckedVolume(std::string_view manuscript) {
  Manuscript m;
  // Defaults go in before the text is read, so that directives can replace them.
  m.header.setShortTitle("test");
  m.header.setSchemeNumber(0);
  m.header.setLeftMargin(0);
  m.header.setMenuStyle(1);
  m.header.setOutputRights(3);
  m.header.setPhraseCoded(0);
  m.header.setTitleLineCount(0);
  m.header.setInfoLineCount(0);

  while (!manuscript.empty()) {
    const size_t end = manuscript.find('\n');
    std::string_view line = manuscript.substr(0, end);
    // A last line without a newline is still taken, and a newline at the very end adds no empty
    // line. Empty lines in between are kept as text.
    manuscript.remove_prefix(end == std::string_view::npos ? manuscript.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Must be tested before the single "@": "@@home" is the text line "@home", not a directive.
    if (line.starts_with("@@")) {
      m.lines.push_back(TextLineBytes(line.substr(1)));
    } else if (line.starts_with("@")) {
      Directive(m, line);
    } else {
      m.lines.push_back(TextLineBytes(line));
    }
  }

  ManuscriptHeader& h = m.header;
  h.setLineCount(static_cast<uint16_t>(m.lines.size()));
  h.setSectionCount(static_cast<uint8_t>(m.sectionStarts.size()));
  for (size_t k = 0; k < m.sectionStarts.size(); ++k) {
    h.setSectionStart(static_cast<int>(k + 1), m.sectionStarts[k]);
  }
  // With "@menu off" the sections keep their starts in the header and only the menu is left empty.
  const size_t entries = m.menu ? m.entries.size() : 0;
  h.setMenuEntryCount(static_cast<uint8_t>(entries));
  for (size_t k = 0; k < entries; ++k) h.setMenuEntry(static_cast<int>(k + 1), m.entries[k]);
  h.setTitleLineCount(static_cast<uint8_t>(m.titleLines.size()));
  for (size_t k = 0; k < m.titleLines.size(); ++k) {
    h.setTitleLine(static_cast<int>(k + 1), m.titleLines[k]);
  }
  h.setInfoLineCount(static_cast<uint8_t>(m.infoLines.size()));
  for (size_t k = 0; k < m.infoLines.size(); ++k) {
    h.setInfoLine(static_cast<int>(k + 1), m.infoLines[k]);
  }

  // Text blocks: lines back to back, each ended by CR; a line that does not fit starts a block.
  std::vector<std::string> blocks(1);
  for (size_t n = 0; n < m.lines.size(); ++n) {
    const std::string& line = m.lines[n];
    if (blocks.back().size() + line.size() + 1 > kTextBlockSize &&
        blocks.size() < static_cast<size_t>(header_layout::kMaxBlocks)) {
      h.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(n));
      blocks.emplace_back();
    }
    // Taken before the line is appended, this is its offset within its own block: "abc" and "de"
    // at the start of a block get 0 and 4.
    h.setLineIndex(static_cast<int>(n + 1), static_cast<uint16_t>(blocks.back().size()));
    blocks.back() += line;
    blocks.back() += '\r';
  }
  h.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(m.lines.size()));
  h.setBlockCount(static_cast<uint8_t>(blocks.size()));

  // Must follow the last setter, since the image starts from the header's bytes as they are now.
  std::vector<uint8_t> image = h.Record();
  for (std::string& block : blocks) {
    // Blocks are filled with blanks to one fixed size, so each starts at a multiple of
    // kTextBlockSize after the header.
    block.resize(kTextBlockSize, ' ');
    image.insert(image.end(), block.begin(), block.end());
  }
  return image;
}

std::string NumberedLines(int count, std::string_view prefix) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += prefix;
    text += std::to_string(n);
    text += '\n';
  }
  return text;
}

}  // namespace reader::test
