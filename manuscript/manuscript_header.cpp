/*
 * Turns 1-based slot numbers into byte offsets of the header record and reads or writes the
 * strings and words found there. Strings pass through String and SetString, words through Word and
 * SetWord. A slot number goes straight into the offset, so it must lie between 1 and the layout's
 * maximum for its kind.
 */
#include "manuscript/manuscript_header.h"

#include <algorithm>
#include <cstring>

namespace reader {

using namespace header_layout;

// The one-byte counts also start as filler, so they read 73 (0x49) until their setters have run.
ManuscriptHeader::ManuscriptHeader() {
  bytes_.fill(kFiller);
  for (int k = 1; k <= kMaxBlocks; ++k) setBlockLastLine(k, 0);
}

// Needs kSize readable bytes. They are copied, so later setters leave the source image as it was.
ManuscriptHeader::ManuscriptHeader(const uint8_t* bytes) {
  std::memcpy(bytes_.data(), bytes, kSize);
}

std::string ManuscriptHeader::String(size_t offset) const {
  return std::string(reinterpret_cast<const char*>(&bytes_[offset + 1]), bytes_[offset]);
}

// With offset 35, capacity 40 and "abc", byte 35 becomes 3, bytes 36 to 38 the text and 39 to 75
// filler; the next slot at 76 is untouched.
void ManuscriptHeader::SetString(size_t offset, int capacity, std::string_view s) {
  size_t length = std::min(s.size(), static_cast<size_t>(capacity));
  bytes_[offset] = static_cast<uint8_t>(length);
  std::memcpy(&bytes_[offset + 1], s.data(), length);
  std::fill(bytes_.begin() + static_cast<long>(offset + 1 + length),
            bytes_.begin() + static_cast<long>(offset + 1 + capacity), kFiller);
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
