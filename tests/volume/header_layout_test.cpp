/*
 * Pins the binary layout of the header record by calling setters and reading back the raw bytes. A
 * table pairs setters with a zero-based offset and the bytes expected there, and two tests walk
 * it: one on fresh headers, one on headers built from an existing record, by copy and in place.
 * The other tests cover the record's size, its initial contents, empty strings, little-endian
 * words and a length byte that is too large.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "volume/manuscript_header.h"

namespace reader {
namespace {

struct FieldCase {
  const char* field;
  // Each lambda takes auto&, so it converts to this signature and can be applied to whichever
  // header a test hands it.
  std::function<void(ManuscriptHeader&)> set;
  size_t offset;
  std::vector<uint8_t> bytes;  // what the setter leaves at offset
};

// Array fields appear with their first and last element where possible, because the two offsets
// together fix the element size: menu entries 1 and 56 lie at 160 and 2415, and 2255 / 55 gives
// slots of 41 bytes. Indexes passed to the setters start at 1. Strings are stored as a length byte
// followed by the characters, and words have their low byte first, so 1704 (0x06A8) is A8 06.
std::vector<FieldCase> FieldCases() {
  return {
      {"blockCount", [](auto& h) { h.setBlockCount(2); }, 0, {2}},
      {"leftMargin", [](auto& h) { h.setLeftMargin(5); }, 1, {5}},
      {"schemeNumber", [](auto& h) { h.setSchemeNumber(18); }, 2, {18}},
      {"shortTitle", [](auto& h) { h.setShortTitle("Ab"); }, 3, {2, 'A', 'b', 0x49}},
      {"titleLineCount", [](auto& h) { h.setTitleLineCount(3); }, 34, {3}},
      {"titleLines 1", [](auto& h) { h.setTitleLine(1, "T"); }, 35, {1, 'T'}},
      {"titleLines 3", [](auto& h) { h.setTitleLine(3, "U"); }, 117, {1, 'U'}},
      {"menuStyle", [](auto& h) { h.setMenuStyle(3); }, 158, {3}},
      {"menuEntryCount", [](auto& h) { h.setMenuEntryCount(56); }, 159, {56}},
      {"menuEntries 1", [](auto& h) { h.setMenuEntry(1, "M"); }, 160, {1, 'M'}},
      {"menuEntries 56", [](auto& h) { h.setMenuEntry(56, "N"); }, 2415, {1, 'N'}},
      {"blockLastLine 1", [](auto& h) { h.setBlockLastLine(1, 1704); }, 2456, {0xA8, 0x06}},
      {"blockLastLine 7", [](auto& h) { h.setBlockLastLine(7, 0x0102); }, 2468, {0x02, 0x01}},
      {"lineCount", [](auto& h) { h.setLineCount(16800); }, 2470, {0xA0, 0x41}},
      {"lineIndex 1", [](auto& h) { h.setLineIndex(1, 0x1234); }, 2472, {0x34, 0x12}},
      {"lineIndex 16800", [](auto& h) { h.setLineIndex(16800, 0xFBFF); }, 36070, {0xFF, 0xFB}},
      {"sectionCount", [](auto& h) { h.setSectionCount(140); }, 36072, {140}},
      {"sectionStart 1", [](auto& h) { h.setSectionStart(1, 3); }, 36073, {3, 0}},
      {"sectionStart 140", [](auto& h) { h.setSectionStart(140, 0x0201); }, 36351, {1, 2}},
      {"phraseCoded", [](auto& h) { h.setPhraseCoded(1); }, 36353, {1}},
      {"infoLineCount", [](auto& h) { h.setInfoLineCount(10); }, 36354, {10}},
      {"infoLines 1", [](auto& h) { h.setInfoLine(1, "I"); }, 36355, {1, 'I'}},
      {"infoLines 10", [](auto& h) { h.setInfoLine(10, "J"); }, 36886, {1, 'J'}},
      {"outputRights", [](auto& h) { h.setOutputRights(3); }, 36945, {3}},
  };
}

TEST(HeaderLayout, EveryFieldSitsAtItsOffset) {
  for (const FieldCase& c : FieldCases()) {
    SCOPED_TRACE(c.field);
    ManuscriptHeader h;
    c.set(h);
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(h.Byte(c.offset + i), c.bytes[i]);
    // Nothing else changed: every other byte is still what a fresh header holds.
    const std::vector<uint8_t> record = h.Record();
    // A fresh header is the baseline because its bytes are not all zero; comparing with zeros
    // would count filler as changes.
    const std::vector<uint8_t> fresh = ManuscriptHeader().Record();
    size_t changed = 0;
    for (size_t i = 0; i < record.size(); ++i) changed += record[i] != fresh[i];
    size_t expected = 0;
    // An expected byte may equal the one already there, so only real differences count. The short
    // title "Ab" lists four bytes, but the last is filler, which leaves 3. As the listed bytes
    // were matched above, a larger count of changed bytes means the setter wrote somewhere else.
    for (size_t i = 0; i < c.bytes.size(); ++i) expected += c.bytes[i] != fresh[c.offset + i];
    EXPECT_EQ(changed, expected);
  }
}

TEST(HeaderLayout, RecordIs36946BytesWithOutputRightsLast) {
  ManuscriptHeader h;
  EXPECT_EQ(h.Record().size(), 36946u);
  h.setOutputRights(2);
  EXPECT_EQ(h.Record().back(), 2);
  EXPECT_EQ(h.Byte(36945), 2);
}

TEST(HeaderLayout, FreshHeaderIsFillerWithZeroBlockWords) {
  const ManuscriptHeader h;
  // The block words start at 0 while the bytes checked below hold filler, so a field that was not
  // set cannot be assumed to read as zero.
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(h.blockLastLine(k), 0) << k;
  EXPECT_EQ(h.Byte(0), 0x49);
  EXPECT_EQ(h.Byte(2472), 0x49);
  EXPECT_EQ(h.Byte(36945), 0x49);
}

TEST(HeaderLayout, EmptyStringSlotReadsEmptyAndKeepsFiller) {
  ManuscriptHeader h;
  h.setMenuEntry(2, "");
  EXPECT_EQ(h.menuEntry(2), "");
  // Menu slots are 41 bytes, so entry 2 begins at 160 + 41 with its length byte. An empty string
  // writes the 0 there and leaves the first character byte as it was.
  EXPECT_EQ(h.Byte(160 + 41), 0);
  EXPECT_EQ(h.Byte(160 + 42), 0x49);
}

TEST(HeaderLayout, HeaderReadFromBytesSeesLittleEndianWordsAtOddOffsets) {
  ManuscriptHeader source;
  source.setSectionStart(2, 0xBEEF);  // offset 36075, odd
  // The words are read from bytes at an odd address offset, so the accessor cannot rely on
  // two-byte alignment.
  const ManuscriptHeader copy(source.Record().data());
  EXPECT_EQ(copy.sectionStart(2), 0xBEEF);
  EXPECT_EQ(copy.Byte(36075), 0xEF);
}

// A header that reads its record in place answers as a copy of the record does, after any setter
// too, and no setter writes into the record it reads; nor does one on a copy of it.
TEST(HeaderLayout, HeaderReadInPlaceActsAsACopyAndLeavesTheRecordAlone) {
  ManuscriptHeader built;
  built.setMenuEntryCount(2);
  built.setMenuEntry(2, "Two");
  built.setLineIndex(5, 0x0102);
  built.setSectionStart(1, 7);
  built.setInfoLine(1, "Info");
  built.setOutputRights(1);
  const std::vector<uint8_t> record = built.Record();
  // The in-place headers read this buffer, while record stays apart as the reference. A setter
  // that wrote through would make the two differ in the last check of the loop.
  const std::vector<uint8_t> source = record;
  for (const FieldCase& c : FieldCases()) {
    SCOPED_TRACE(c.field);
    ManuscriptHeader inPlace = ManuscriptHeader::InPlace(source.data());
    ManuscriptHeader copy(source.data());
    EXPECT_EQ(inPlace.Record(), record);
    EXPECT_EQ(inPlace.lineIndex(5), 0x0102);
    EXPECT_EQ(inPlace.menuEntry(2), "Two");
    EXPECT_EQ(inPlace.infoLine(1), "Info");
    ManuscriptHeader copyOfInPlace = inPlace;
    // The copy is changed first, while inPlace has not been touched by a setter, so a write
    // leaking from the copy into the shared record would show in the next check.
    c.set(copyOfInPlace);
    EXPECT_EQ(inPlace.Record(), record);
    // Taken before copy is changed, to show that a copied header does not follow later changes to
    // the one it came from.
    const ManuscriptHeader copyOfCopy = copy;
    c.set(inPlace);
    c.set(copy);
    EXPECT_EQ(inPlace.Record(), copy.Record());
    EXPECT_EQ(copyOfInPlace.Record(), copy.Record());
    EXPECT_EQ(copyOfCopy.Record(), record);
    EXPECT_EQ(source, record);
  }
}

// A damaged length byte reads no further than the record: the last information line's slot
// starts 60 bytes before the record's end.
TEST(HeaderLayout, LengthByteBeyondTheRecordReadsToItsEnd) {
  std::vector<uint8_t> record = ManuscriptHeader().Record();
  record[header_layout::kInfoLines + 9 * 59] = 255;
  for (const ManuscriptHeader& h :
       {ManuscriptHeader(record.data()), ManuscriptHeader::InPlace(record.data())}) {
    // The slot starts at 36886 and its length byte is followed by 59 bytes up to the end at 36946.
    // The last of them is the output rights byte, also filler here, so the clamped text is 59
    // filler characters rather than 255.
    EXPECT_EQ(h.infoLine(10), std::string(59, static_cast<char>(header_layout::kFiller)));
  }
}

}  // namespace
}  // namespace reader
