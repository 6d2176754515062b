/*
 * Checks how a stored line becomes display text: tabs and phrase codes expand, markup is dropped
 * or kept, and the result stops at 255 characters. The tests build an image in memory, wrap it in
 * a Volume, copy the line count into a VolumeView and then decode by line number, counted from 1.
 * Small tables fix the rules by example; a sweep over byte values then compares both
 * DecodeLineText and the upper-casing reader with an independent model. The rest covers line
 * numbers out of range, buffer reuse and a completely filled block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/line_model.h"
#include "tests/volume/image_builder.h"
#include "volume/line_decoder.h"
#include "volume/volume.h"

namespace reader {
namespace {

// One stored line and the text expected from it. The phraseCoded flag belongs to the volume,
// keepMarkup to the call.
struct DecodeCase {
  const char* name;
  bool phraseCoded;
  std::string stored;
  bool keepMarkup;
  std::string text;
};

// Stores the line as number 2, between two others, so a decoder that starts too early or runs past
// the CR picks up foreign text. The output string begins with old contents, which the decoder has
// to replace and not append to.
std::string Decode(bool phraseCoded, const std::string& stored, bool keepMarkup) {
  ManuscriptHeader h;
  h.setPhraseCoded(phraseCoded ? 1 : 0);
  const auto image = testing::BuildImage(h, {{"first", stored, "last"}});
  const Volume volume(image);
  VolumeView state;
  state.lineCount = volume.header.lineCount();
  std::string text = "left over";
  DecodeLineText(volume, state, 2, text, keepMarkup);
  return text;
}

TEST(DecodeLineText, ByteClasses) {
  const std::string tab8(8, ' ');
  // A leading byte 1 is special only in a phrase-coded volume: it is dropped and the phrase bytes
  // after it stay as they are. The case with a zero byte passes its length, since a string built
  // from a plain literal would stop at the zero.
  const std::vector<DecodeCase> cases = {
      {"plain characters", true, "Hello, world", false, "Hello, world"},
      {"empty line", true, "", false, ""},
      {"tab is 8 blanks", false, "a\tb", false, "a" + tab8 + "b"},
      {"tabs in a row", true, "\t\t", false, tab8 + tab8},
      {"phrase code", true, "\x7Fn", false, " then"},
      {"two phrase codes", true, "b\x90\xFE", false, "boughtge"},
      {"pound maps to itself", true, "\x9C", false, "\x9C"},
      {"phrase byte in a plain volume", false, "\x7F\x90", false, "\x7F\x90"},
      {"literal line", true, "\x01\x7F\x82\xFE", false, "\x7F\x82\xFE"},
      {"byte 1 after the start is a character", true, "a\x01\x7F", false, "a\x01 the"},
      {"leading 1 in a plain volume", false, "\x01x", false, "\x01x"},
      {"0xFF is a character", true, "\xFF", false, "\xFF"},
      {"hidden mark kept", true, "a~b", false, "a~b"},
      {"markup dropped", true, "x\x06yz\x05w", false, "xyzw"},
      {"markup kept", true, "x\x06yz\x05w", true, "x\x06yz\x05w"},
      {"all six codes dropped", true, "\x03\x04\x05\x06\x10\x11", false, ""},
      {"all six codes kept", true, "\x03\x04\x05\x06\x10\x11", true, "\x03\x04\x05\x06\x10\x11"},
      {"other control bytes are characters", true, std::string("\x00\x02\x07", 3), false,
       std::string("\x00\x02\x07", 3)},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.phraseCoded, c.stored, c.keepMarkup), c.text);
  }
}

TEST(DecodeLineText, TextIsCutAt255Characters) {
  // 300 letters, 40 tabs and 63 four-letter phrases all pass 255 and are cut there.
  EXPECT_EQ(Decode(true, std::string(300, 'a'), false), std::string(255, 'a'));
  // 255 is not a multiple of 8: 31 tabs give 248 blanks and the next adds only 7, so the cut falls
  // inside a tab.
  EXPECT_EQ(Decode(true, std::string(40, '\t'), false), std::string(255, ' '));
  std::string theText;
  for (int i = 0; i < 64; ++i) theText += " the";
  // 64 phrases of four characters make 256, so the last one loses its final letter and the text
  // ends in " th".
  EXPECT_EQ(Decode(true, std::string(64, '\x7F'), false), theText.substr(0, 255));
  // Exactly 255 stays whole; dropped markup does not count.
  EXPECT_EQ(Decode(true, std::string(255, 'b'), false), std::string(255, 'b'));
  // 257 stored bytes give 255 characters once the two codes are dropped, so the limit applies to
  // the output. The "c" is a separate literal because a hex escape would take it in as another
  // digit.
  EXPECT_EQ(Decode(true, std::string(254, 'b') + "\x06\x05" + "c", false),
            std::string(254, 'b') + "c");
}

TEST(DecodeLineText, LinesOutsideTheVolumeAreEmpty) {
  const auto image = testing::BuildImage(ManuscriptHeader{}, {{"one", "two"}});
  const Volume volume(image);
  VolumeView state;
  state.lineCount = volume.header.lineCount();
  std::string text = "stale";
  DecodeLineText(volume, state, 3, text, true);
  EXPECT_EQ(text, "");
  text = "stale";
  DecodeLineText(volume, state, 0, text, false);
  EXPECT_EQ(text, "");
  DecodeLineText(volume, state, 2, text, false);
  EXPECT_EQ(text, "two");
}

TEST(DecodeLineText, TextKeepsItsCapacity) {
  const auto image = testing::BuildImage(ManuscriptHeader{}, {{std::string(200, 'x'), "y"}});
  const Volume volume(image);
  VolumeView state;
  state.lineCount = volume.header.lineCount();
  std::string text;
  DecodeLineText(volume, state, 1, text, false);
  const char* buffer = text.data();
  EXPECT_GE(text.capacity(), 255u);
  DecodeLineText(volume, state, 2, text, false);
  DecodeLineText(volume, state, 1, text, false);
  EXPECT_EQ(text.data(), buffer);
}

}  // namespace
}  // namespace reader

namespace reader {
namespace {

// a to z upper-cased, every other byte as it is.
std::string ReferenceUpper(std::string text) {
  // Bytes from 0x80 up fall outside the range whether char is signed or not, and the result does
  // not depend on the locale.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

TEST(DecodeLineText, AgreesWithTheRulesForEveryByteAtEveryAlignment) {
  // Runs of plain letters of every length between single bytes of every value but CR, so that
  // each byte value is met at every position of an 8-byte word, plus lines cut at 255.
  std::vector<std::string> lines;
  // Leads of 0 to 8 letters shift the same byte sequence through each position of an 8-byte word.
  for (int lead = 0; lead < 9; ++lead) {
    std::string line(static_cast<size_t>(lead), 'k');
    for (int b = 0; b < 256; ++b) {
      // CR ends a stored line, so one in the middle would cut the text short of what the model is
      // given.
      if (b == 13) continue;
      line += static_cast<char>(b);
      // The run after a byte has 0 to 10 letters: byte 40 is followed by 7 times 'o' (40 % 11 = 7,
      // 40 % 26 = 14).
      line += std::string(static_cast<size_t>(b % 11), static_cast<char>('a' + b % 26));
      if (line.size() > 60) {
        lines.push_back(line);
        // The new line starts with the same lead, so the shift holds beyond the first line.
        line.assign(static_cast<size_t>(lead), 'q');
      }
    }
    // Keeps what was collected since the last split, which the length test above did not store.
    lines.push_back(line);
  }
  lines.push_back(std::string(300, 'z'));
  lines.push_back(std::string(40, '\x7F'));
  lines.push_back("\x01" + std::string(100, '\x82') + "abc");
  lines.push_back("");
  for (bool phraseCoded : {false, true}) {
    ManuscriptHeader h;
    h.setPhraseCoded(phraseCoded);
    const auto image = testing::BuildImage(h, {lines});
    const Volume volume(image);
    VolumeView state;
    state.lineCount = volume.header.lineCount();
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "line " << i + 1 << ", phrase-coded " << phraseCoded);
      const auto n = static_cast<uint16_t>(i + 1);
      for (bool keep : {false, true}) {
        DecodeLineText(volume, state, n, text, keep);
        ASSERT_EQ(text, fuzz::ModelLineText(lines[i], phraseCoded, keep));
      }
      LineTextBuffer buffer;
      // The reader has no markup option, so it is compared with the model's text without markup,
      // upper-cased after the phrases are expanded.
      ASSERT_EQ(UpperCaseLineReader(volume, state).Decode(n, buffer),
                ReferenceUpper(fuzz::ModelLineText(lines[i], phraseCoded, false)));
    }
  }
}

TEST(DecodeLineText, LastLineOfAFullBlockEndsAtTheBlockEnd) {
  // A block filled to its last byte: the final line's CR is the block's last byte, so the
  // decoder reads up to the end of the block and no further.
  const std::string last(kTextBlockSize - 1 - 100 - 1, 'e');
  const auto image = testing::BuildImage(ManuscriptHeader{}, {{std::string(100, 'd'), last}});
  ASSERT_EQ(image.size(), header_layout::kSize + kTextBlockSize);
  const Volume volume(image);
  VolumeView state;
  state.lineCount = 2;
  LineTextBuffer buffer;
  UpperCaseLineReader reader(volume, state);
  EXPECT_EQ(reader.Decode(2, buffer), std::string(255, 'E'));
  EXPECT_EQ(reader.Decode(3, buffer), "");
}

}  // namespace
}  // namespace reader
