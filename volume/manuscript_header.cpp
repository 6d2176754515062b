#include "volume/manuscript_header.h"

#include <algorithm>
#include <cstring>

namespace reader {

using namespace header_layout;

ManuscriptHeader::ManuscriptHeader()
    : ownedTables_(kTablesSize, kFiller), tables_(ownedTables_.data()) {
  front_.fill(kFiller);
  for (int k = 1; k <= kMaxBlocks; ++k) setBlockLastLine(k, 0);
}

ManuscriptHeader::ManuscriptHeader(const uint8_t* bytes) : ManuscriptHeader(bytes, false) {}

ManuscriptHeader ManuscriptHeader::InPlace(const uint8_t* bytes) {
  return ManuscriptHeader(bytes, true);
}

ManuscriptHeader::ManuscriptHeader(const uint8_t* bytes, bool inPlace) {
  std::memcpy(front_.data(), bytes, kFrontSize);
  if (inPlace) {
    tables_ = bytes + kFrontSize;
  } else {
    ownedTables_.assign(bytes + kFrontSize, bytes + kSize);
    tables_ = ownedTables_.data();
  }
}

// A copy shares the image's tables that the other reads in place, or copies its own.
ManuscriptHeader::ManuscriptHeader(const ManuscriptHeader& other)
    : front_(other.front_),
      ownedTables_(other.ownedTables_),
      tables_(ownedTables_.empty() ? other.tables_ : ownedTables_.data()) {}

ManuscriptHeader& ManuscriptHeader::operator=(const ManuscriptHeader& other) {
  if (this != &other) *this = ManuscriptHeader(other);
  return *this;
}

void ManuscriptHeader::CopyTo(uint8_t* out) const {
  std::memcpy(out, front_.data(), kFrontSize);
  std::memcpy(out + kFrontSize, tables_, kTablesSize);
}

std::vector<uint8_t> ManuscriptHeader::Record() const {
  std::vector<uint8_t> record(kSize);
  CopyTo(record.data());
  return record;
}

uint8_t* ManuscriptHeader::Writable(size_t offset, size_t length) {
  if (offset + length <= kFrontSize) return &front_[offset];
  if (ownedTables_.empty()) {
    ownedTables_.assign(tables_, tables_ + kTablesSize);
    tables_ = ownedTables_.data();
  }
  return &ownedTables_[offset - kFrontSize];
}

std::string ManuscriptHeader::String(size_t offset) const {
  // A length byte never reads past the part of the record that holds the slot.
  const uint8_t* slot = Field(offset);
  const size_t room = (offset < kFrontSize ? kFrontSize : kSize) - offset - 1;
  return std::string(reinterpret_cast<const char*>(slot + 1), std::min<size_t>(slot[0], room));
}

void ManuscriptHeader::SetString(size_t offset, int capacity, std::string_view s) {
  const size_t length = std::min(s.size(), static_cast<size_t>(capacity));
  uint8_t* slot = Writable(offset, static_cast<size_t>(capacity) + 1);
  slot[0] = static_cast<uint8_t>(length);
  std::memcpy(slot + 1, s.data(), length);
  std::fill(slot + 1 + length, slot + 1 + capacity, kFiller);
}

std::string ManuscriptHeader::titleLine(int k) const {
  return String(kTitleLines + (kTitleLineCapacity + 1) * (k - 1));
}
std::string ManuscriptHeader::menuEntry(int k) const {
  return String(kMenuEntries + (kMenuEntryCapacity + 1) * (k - 1));
}
std::string ManuscriptHeader::infoLine(int k) const {
  return String(kInfoLines + (kInfoLineCapacity + 1) * (k - 1));
}
uint16_t ManuscriptHeader::blockLastLine(int k) const {
  return Word(kBlockLastLine + 2 * (k - 1));
}
uint16_t ManuscriptHeader::lineIndex(int n) const {
  return Word(kLineIndex + 2 * (n - 1));
}
uint16_t ManuscriptHeader::sectionStart(int k) const {
  return Word(kSectionStart + 2 * (k - 1));
}

void ManuscriptHeader::setTitleLine(int k, std::string_view s) {
  SetString(kTitleLines + (kTitleLineCapacity + 1) * (k - 1), kTitleLineCapacity, s);
}
void ManuscriptHeader::setMenuEntry(int k, std::string_view s) {
  SetString(kMenuEntries + (kMenuEntryCapacity + 1) * (k - 1), kMenuEntryCapacity, s);
}
void ManuscriptHeader::setInfoLine(int k, std::string_view s) {
  SetString(kInfoLines + (kInfoLineCapacity + 1) * (k - 1), kInfoLineCapacity, s);
}
void ManuscriptHeader::setBlockLastLine(int k, uint16_t v) {
  SetWord(kBlockLastLine + 2 * (k - 1), v);
}
void ManuscriptHeader::setLineIndex(int n, uint16_t v) {
  SetWord(kLineIndex + 2 * (n - 1), v);
}
void ManuscriptHeader::setSectionStart(int k, uint16_t v) {
  SetWord(kSectionStart + 2 * (k - 1), v);
}

}  // namespace reader
