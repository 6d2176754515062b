/*
 * Defines the fixed byte layout of the header record and a class that keeps the record in exactly
 * that form. Accessors decode a field from the byte array at the moment of the call and setters
 * encode straight back into it, so no second copy of a value can fall out of step and bytes() can
 * be written out as it stands. Single-byte fields are indexed directly, while words and strings
 * share the helpers at the end of the class.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

// Byte layout of the volume header. Words are little-endian at any offset; strings are a length
// byte followed by their capacity in code page 437 bytes.
namespace header_layout {
// Offsets are written out, not computed: each field starts where the one before it ends, so
// resizing one moves all that follow and kSize.
inline constexpr size_t kBlockCount = 0;
inline constexpr size_t kLeftMargin = 1;
inline constexpr size_t kSchemeNumber = 2;
inline constexpr size_t kShortTitle = 3;  // capacity 30
inline constexpr size_t kTitleLineCount = 34;
// A slot is its capacity plus the length byte: 3 x 41 = 123 bytes, and 35 + 123 = 158, where
// kMenuStyle sits.
inline constexpr size_t kTitleLines = 35;  // 3 x capacity 40
inline constexpr size_t kMenuStyle = 158;
inline constexpr size_t kMenuEntryCount = 159;
inline constexpr size_t kMenuEntries = 160;     // 56 x capacity 40
inline constexpr size_t kBlockLastLine = 2456;  // 7 words
inline constexpr size_t kLineCount = 2470;
// 16800 words take 33600 bytes, which ends the table at 36072.
inline constexpr size_t kLineIndex = 2472;  // 16800 words
inline constexpr size_t kSectionCount = 36072;
// An odd offset, so these words are not aligned and must be read byte by byte, not through a
// uint16_t pointer.
inline constexpr size_t kSectionStart = 36073;  // 140 words
inline constexpr size_t kPhraseCoded = 36353;
inline constexpr size_t kInfoLineCount = 36354;
inline constexpr size_t kInfoLines = 36355;  // 10 x capacity 58
inline constexpr size_t kOutputRights = 36945;
// Also the distance from the start of the image to its first text block.
inline constexpr size_t kSize = 36946;

// Capacities leave out the length byte, and the limits below must agree with the slot counts that
// the offsets above allow for.
inline constexpr int kShortTitleCapacity = 30;
inline constexpr int kTitleLineCapacity = 40;
inline constexpr int kMenuEntryCapacity = 40;
inline constexpr int kInfoLineCapacity = 58;
inline constexpr int kMaxTitleLines = 3;
inline constexpr int kMaxMenuEntries = 56;
inline constexpr int kMaxBlocks = 7;
inline constexpr int kMaxLines = 16800;
inline constexpr int kMaxSections = 140;
inline constexpr int kMaxInfoLines = 10;
inline constexpr uint8_t kFiller = 0x49;
}  // namespace header_layout

// Text block k starts at kSize + (k - 1) * 64512 in the image, so block 2 starts at 101458.
inline constexpr size_t kTextBlockSize = 64512;

// The 36946-byte header record, held as its bytes. Indices of lines, sections, blocks and
// strings are 1-based as in the layout. The reader keeps one writable copy for the run.
class ManuscriptHeader {
 public:
  using Bytes = std::array<uint8_t, header_layout::kSize>;

  ManuscriptHeader();  // every byte filler, blockLastLine words 0
  explicit ManuscriptHeader(const uint8_t* bytes);

  // A reference to the live array: later setter calls show through it, and it must not outlive the
  // header.
  const Bytes& bytes() const { return bytes_; }

  uint8_t blockCount() const { return bytes_[header_layout::kBlockCount]; }
  uint8_t leftMargin() const { return bytes_[header_layout::kLeftMargin]; }
  uint8_t schemeNumber() const { return bytes_[header_layout::kSchemeNumber]; }
  std::string shortTitle() const { return String(header_layout::kShortTitle); }
  uint8_t titleLineCount() const { return bytes_[header_layout::kTitleLineCount]; }
  std::string titleLine(int k) const;
  uint8_t menuStyle() const { return bytes_[header_layout::kMenuStyle]; }
  uint8_t menuEntryCount() const { return bytes_[header_layout::kMenuEntryCount]; }
  std::string menuEntry(int k) const;
  uint16_t blockLastLine(int k) const;
  uint16_t lineCount() const { return Word(header_layout::kLineCount); }
  uint16_t lineIndex(int n) const;
  uint8_t sectionCount() const { return bytes_[header_layout::kSectionCount]; }
  uint16_t sectionStart(int k) const;
  uint8_t phraseCoded() const { return bytes_[header_layout::kPhraseCoded]; }
  uint8_t infoLineCount() const { return bytes_[header_layout::kInfoLineCount]; }
  std::string infoLine(int k) const;
  uint8_t outputRights() const { return bytes_[header_layout::kOutputRights]; }

  void setBlockCount(uint8_t v) { bytes_[header_layout::kBlockCount] = v; }
  void setLeftMargin(uint8_t v) { bytes_[header_layout::kLeftMargin] = v; }
  void setSchemeNumber(uint8_t v) { bytes_[header_layout::kSchemeNumber] = v; }
  // Capacity 30 ends the slot at byte 33, just before titleLineCount at 34.
  void setShortTitle(std::string_view s) { SetString(header_layout::kShortTitle, 30, s); }
  void setTitleLineCount(uint8_t v) { bytes_[header_layout::kTitleLineCount] = v; }
  void setTitleLine(int k, std::string_view s);
  void setMenuStyle(uint8_t v) { bytes_[header_layout::kMenuStyle] = v; }
  void setMenuEntryCount(uint8_t v) { bytes_[header_layout::kMenuEntryCount] = v; }
  void setMenuEntry(int k, std::string_view s);
  void setBlockLastLine(int k, uint16_t v);
  void setLineCount(uint16_t v) { SetWord(header_layout::kLineCount, v); }
  void setLineIndex(int n, uint16_t v);
  void setSectionCount(uint8_t v) { bytes_[header_layout::kSectionCount] = v; }
  void setSectionStart(int k, uint16_t v);
  void setPhraseCoded(uint8_t v) { bytes_[header_layout::kPhraseCoded] = v; }
  void setInfoLineCount(uint8_t v) { bytes_[header_layout::kInfoLineCount] = v; }
  void setInfoLine(int k, std::string_view s);
  void setOutputRights(uint8_t v) { bytes_[header_layout::kOutputRights] = v; }

  // Low byte first, whatever the host's byte order: 0x34 followed by 0x12 gives 0x1234. The offset
  // must be at most kSize - 2.
  uint16_t Word(size_t offset) const {
    return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  // The inverse of Word: 300 is stored as 44, then 1.
  void SetWord(size_t offset, uint16_t v) {
    bytes_[offset] = static_cast<uint8_t>(v & 0xFF);
    bytes_[offset + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Returns a copy whose length comes from the length byte, so the filler behind the text is left
  // out.
  std::string String(size_t offset) const;
  // Writes the length byte and the characters (cut to capacity); the slot's tail is filler.
  void SetString(size_t offset, int capacity, std::string_view s);

 private:
  Bytes bytes_;
};

}  // namespace reader
