#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// Byte layout of the volume header. Words are little-endian at any offset; strings are a length
// byte followed by their capacity in code page 437 bytes.
namespace header_layout {
inline constexpr size_t kBlockCount = 0;
inline constexpr size_t kLeftMargin = 1;
inline constexpr size_t kSchemeNumber = 2;
inline constexpr size_t kShortTitle = 3;  // capacity 30
inline constexpr size_t kTitleLineCount = 34;
inline constexpr size_t kTitleLines = 35;  // 3 x capacity 40
inline constexpr size_t kMenuStyle = 158;
inline constexpr size_t kMenuEntryCount = 159;
inline constexpr size_t kMenuEntries = 160;     // 56 x capacity 40
inline constexpr size_t kBlockLastLine = 2456;  // 7 words
inline constexpr size_t kLineCount = 2470;
inline constexpr size_t kLineIndex = 2472;  // 16800 words
inline constexpr size_t kSectionCount = 36072;
inline constexpr size_t kSectionStart = 36073;  // 140 words
inline constexpr size_t kPhraseCoded = 36353;
inline constexpr size_t kInfoLineCount = 36354;
inline constexpr size_t kInfoLines = 36355;  // 10 x capacity 58
inline constexpr size_t kOutputRights = 36945;
inline constexpr size_t kSize = 36946;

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

inline constexpr size_t kTextBlockSize = 64512;

// The values of outputRights: the output commands a volume offers. Any other value offers none.
namespace output_rights {
inline constexpr uint8_t kPrint = 1;  // printing only
inline constexpr uint8_t kFile = 2;   // sending to a file only
inline constexpr uint8_t kBoth = 3;
}  // namespace output_rights

// The 36946-byte header record. Indices of lines, sections, blocks and strings are 1-based as in
// the layout. The counts, titles and menu entries (the record's first kFrontSize bytes, which the
// reader rewrites at run time) are always the header's own copy. The tables behind them (blocks,
// line index, sections, information lines, rights) are its own too in a header built or copied
// from bytes; a header read in place reads them from the image itself and copies them only when
// one of them is written, so that a start does not copy 34 kB of line index that it reads a few
// words of.
class ManuscriptHeader {
 public:
  static constexpr size_t kFrontSize = header_layout::kBlockLastLine;
  static constexpr size_t kTablesSize = header_layout::kSize - kFrontSize;

  ManuscriptHeader();                               // every byte filler, blockLastLine words 0
  explicit ManuscriptHeader(const uint8_t* bytes);  // a copy of the record at bytes
  // The record at bytes, read where it is: bytes must stay unchanged while the header lives.
  static ManuscriptHeader InPlace(const uint8_t* bytes);
  ManuscriptHeader(const ManuscriptHeader& other);
  ManuscriptHeader& operator=(const ManuscriptHeader& other);
  ManuscriptHeader(ManuscriptHeader&&) noexcept = default;
  ManuscriptHeader& operator=(ManuscriptHeader&&) noexcept = default;

  // Byte `offset` of the record; the whole record into out (kSize bytes), or as a vector.
  uint8_t Byte(size_t offset) const { return *Field(offset); }
  void CopyTo(uint8_t* out) const;
  std::vector<uint8_t> Record() const;

  uint8_t blockCount() const { return front_[header_layout::kBlockCount]; }
  uint8_t leftMargin() const { return front_[header_layout::kLeftMargin]; }
  uint8_t schemeNumber() const { return front_[header_layout::kSchemeNumber]; }
  std::string shortTitle() const { return String(header_layout::kShortTitle); }
  uint8_t titleLineCount() const { return front_[header_layout::kTitleLineCount]; }
  std::string titleLine(int k) const;
  uint8_t menuStyle() const { return front_[header_layout::kMenuStyle]; }
  uint8_t menuEntryCount() const { return front_[header_layout::kMenuEntryCount]; }
  std::string menuEntry(int k) const;
  uint16_t blockLastLine(int k) const;
  uint16_t lineCount() const { return Word(header_layout::kLineCount); }
  uint16_t lineIndex(int n) const;
  uint8_t sectionCount() const { return Byte(header_layout::kSectionCount); }
  uint16_t sectionStart(int k) const;
  uint8_t phraseCoded() const { return Byte(header_layout::kPhraseCoded); }
  uint8_t infoLineCount() const { return Byte(header_layout::kInfoLineCount); }
  std::string infoLine(int k) const;
  uint8_t outputRights() const { return Byte(header_layout::kOutputRights); }
  bool offersPrinting() const {
    return outputRights() == output_rights::kPrint || outputRights() == output_rights::kBoth;
  }
  bool offersSendToFile() const {
    return outputRights() == output_rights::kFile || outputRights() == output_rights::kBoth;
  }

  void setBlockCount(uint8_t v) { front_[header_layout::kBlockCount] = v; }
  void setLeftMargin(uint8_t v) { front_[header_layout::kLeftMargin] = v; }
  void setSchemeNumber(uint8_t v) { front_[header_layout::kSchemeNumber] = v; }
  void setShortTitle(std::string_view s) { SetString(header_layout::kShortTitle, 30, s); }
  void setTitleLineCount(uint8_t v) { front_[header_layout::kTitleLineCount] = v; }
  void setTitleLine(int k, std::string_view s);
  void setMenuStyle(uint8_t v) { front_[header_layout::kMenuStyle] = v; }
  void setMenuEntryCount(uint8_t v) { front_[header_layout::kMenuEntryCount] = v; }
  void setMenuEntry(int k, std::string_view s);
  void setBlockLastLine(int k, uint16_t v);
  void setLineCount(uint16_t v) { SetWord(header_layout::kLineCount, v); }
  void setLineIndex(int n, uint16_t v);
  void setSectionCount(uint8_t v) { *Writable(header_layout::kSectionCount, 1) = v; }
  void setSectionStart(int k, uint16_t v);
  void setPhraseCoded(uint8_t v) { *Writable(header_layout::kPhraseCoded, 1) = v; }
  void setInfoLineCount(uint8_t v) { *Writable(header_layout::kInfoLineCount, 1) = v; }
  void setInfoLine(int k, std::string_view s);
  void setOutputRights(uint8_t v) { *Writable(header_layout::kOutputRights, 1) = v; }

  uint16_t Word(size_t offset) const {
    const uint8_t* word = Field(offset);
    return static_cast<uint16_t>(word[0] | (word[1] << 8));
  }
  void SetWord(size_t offset, uint16_t v) {
    uint8_t* word = Writable(offset, 2);
    word[0] = static_cast<uint8_t>(v & 0xFF);
    word[1] = static_cast<uint8_t>(v >> 8);
  }
  std::string String(size_t offset) const;
  // Writes the length byte and the characters (cut to capacity); the slot's tail is filler.
  void SetString(size_t offset, int capacity, std::string_view s);

 private:
  ManuscriptHeader(const uint8_t* bytes, bool inPlace);

  // The bytes of a field from `offset`, which lie in the front or in the tables (no field spans
  // both), for reading or for writing; writing the tables of a header read in place first
  // copies them.
  const uint8_t* Field(size_t offset) const {
    return offset < kFrontSize ? &front_[offset] : tables_ + (offset - kFrontSize);
  }
  uint8_t* Writable(size_t offset, size_t length);

  std::array<uint8_t, kFrontSize> front_;
  std::vector<uint8_t> ownedTables_;  // empty while the tables are read in place
  const uint8_t* tables_ = nullptr;   // ownedTables_, or the image's tables
};

}  // namespace reader
