// @wrap on manuscripts written with one paragraph per line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "packer/line_wrap.h"
#include "packer/pack.h"

namespace reader {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string WithoutCodes(const std::string& line) {
  std::string out;
  for (char ch : line)
    if (ch != 3 && ch != 4 && ch != 5 && ch != 6 && ch != 16 && ch != 17) out.push_back(ch);
  return out;
}

TEST(Wrap, ParagraphLinesFitTheWidthAndLoseNoWord) {
  std::string paragraph =
      "It is a truth universally acknowledged, that a single man in possession of a good "
      "fortune, must be in want of a wife. However little known the feelings or views of such "
      "a man may be on his first entering a neighbourhood, this truth is so well fixed.";
  std::string manuscript = "@wrap 30\n@phrases off\n" + paragraph + "\nshort line\n" + paragraph +
                           " " + paragraph + "\n";
  PackResult result = PackManuscript(manuscript, "w.txt");
  ASSERT_TRUE(result.ok()) << result.errors.front();
  std::string joined;
  bool sawShort = false;
  for (const std::string& line : result.lines) {
    EXPECT_LE(LineColumns(line), 30) << line;
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.front(), ' ') << line;
    EXPECT_NE(line.back(), ' ') << line;
    sawShort |= line == "short line";
    joined += line + " ";
  }
  EXPECT_TRUE(sawShort);
  EXPECT_EQ(Words(joined), Words(paragraph + " short line " + paragraph + " " + paragraph));
  EXPECT_GT(result.lines.size(), 20u);
}

TEST(Wrap, SpansAreClosedAndOpenedAgainAtEachBreak) {
  PackResult result = PackManuscript(
      "@wrap 20\n@phrases off\nplain <b>bold words that run on</b> and <i>italic <u>under "
      "lined words</u> here</i> end\n",
      "w.txt");
  ASSERT_TRUE(result.ok()) << result.errors.front();
  // Each line opens what is open at its start and closes what is open at its end.
  for (const std::string& line : result.lines) {
    int depth[3] = {0, 0, 0};
    const char on[3] = {6, 16, 3}, off[3] = {5, 17, 4};
    for (char ch : line)
      for (int k = 0; k < 3; ++k) {
        if (ch == on[k]) ++depth[k];
        if (ch == off[k]) --depth[k];
        EXPECT_GE(depth[k], 0) << line;
      }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(depth[k], 0) << line;
    EXPECT_LE(LineColumns(line), 20);
  }
  ASSERT_EQ(result.lines.size(), 4u);
  EXPECT_EQ(result.lines[0],
            "plain \x06"
            "bold words\x05");
  EXPECT_EQ(result.lines[1], "\x06that run on\x05 and");
  EXPECT_EQ(result.lines[2], "\x10italic \x03under lined\x04\x11");
  EXPECT_EQ(result.lines[3], "\x10\x03words\x04 here\x11 end");
  std::string text;
  for (const std::string& line : result.lines) text += WithoutCodes(line) + " ";
  EXPECT_EQ(Words(text), Words("plain bold words that run on and italic under lined words here "
                               "end"));
}

TEST(Wrap, CutsAWordWiderThanTheWidthAndCountsTabsAsEight) {
  std::vector<std::string> lines = WrapLine(std::string(45, 'x') + " y", 20);
  EXPECT_EQ(lines,
            (std::vector<std::string>{std::string(20, 'x'), std::string(20, 'x'), "xxxxx y"}));
  lines = WrapLine("\t\tab cd ef", 20);
  EXPECT_EQ(lines, (std::vector<std::string>{"\t\tab", "cd ef"}));
  EXPECT_EQ(WrapLine("fits as it is", 20), std::vector<std::string>{"fits as it is"});
}

// Markup codes and hidden marks take no column but count as characters of the line, so a width
// that with the margin just reaches 255 still gives lines within the limit.
TEST(Wrap, KeepsEveryLineWithinTheLimitOfItsCharacters) {
  struct Case {
    const char* wrap;
    const char* margin;
    std::string word;
  };
  const Case cases[] = {
      {"250", "5", "<b>word</b>"},
      {"255", "0", "<i>a<u>b</u>c</i>"},
      {"240", "15", "x~y"},
      {"255", "0", "<b>bold words that run on and on"},  // a span open across many breaks
  };
  for (const Case& c : cases) {
    std::string paragraph;
    for (int i = 0; i < 80; ++i) paragraph += (i ? " " : "") + c.word;
    PackResult result = PackManuscript(std::string("@wrap ") + c.wrap + "\n@margin " + c.margin +
                                           "\n@phrases off\n" + paragraph + "\n",
                                       "w.txt");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    std::string text;
    for (const std::string& line : result.lines) {
      EXPECT_LE(static_cast<int>(line.size()) + std::stoi(c.margin), 255) << c.word;
      EXPECT_LE(LineColumns(line), std::stoi(c.wrap)) << c.word;
      text += WithoutCodes(line) + " ";
    }
    std::string plain = paragraph;
    for (const char* tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"})
      for (size_t at; (at = plain.find(tag)) != std::string::npos;)
        plain.erase(at, std::string_view(tag).size());
    EXPECT_EQ(Words(text), Words(plain)) << c.word;
  }
}

TEST(Wrap, CodesAmongTheDroppedBlanksCountOnlyForTheStateTheyLeave) {
  const std::string codes = "\x06\x05\x10\x11\x03\x04";
  // At the end of the line they switch nothing: the last line is the word alone.
  EXPECT_EQ(WrapLine(std::string(20, 'a') + " " + std::string(19, 'b') + " " + codes, 20, 21),
            (std::vector<std::string>{std::string(20, 'a'), std::string(19, 'b')}));
  // Between two lines they leave bold on: the next line opens it once; hidden marks stay.
  EXPECT_EQ(WrapLine("aaaa " + codes + "~\x06 bbbb", 4, 255),
            (std::vector<std::string>{"aaaa", "\x06~bbbb"}));
}

// Tags travel with the word they touch, and the blanks at a break are dropped wherever tags
// stand: no line ends or starts with blanks beside a tag, none looks empty. (\006 and \005
// are bold on and off.)
TEST(Wrap, BlanksAtABreakAreDroppedWhereverTagsStand) {
  struct Case {
    const char* name;
    std::string line;
    int width;
    int maxLength;
    std::vector<std::string> lines;
  };
  const std::string x17(17, 'x'), x13(13, 'x');
  std::string tight;  // words joined by codes alone, then a tag and blanks where the limit falls
  for (int i = 0; i < 9; ++i) tight += "ab\006\005";
  const Case cases[] = {
      {"a tag between blanks goes with the next word",
       "word \006 next words\005",
       8,
       255,
       {"word", "\006next\005", "\006words\005"}},
      {"a tag and an indent before a word wider than the width",
       "\006   " + x17 + x13 + "\005 end",
       20,
       255,
       {"\006   " + x17 + "\005", "\006" + x13 + "\005 end"}},
      {"the length limit falls on a tag before blanks",
       "aaa bbb\006 ccc\005",
       40,
       9,
       {"aaa bbb", "\006ccc\005"}},
      {"the length limit falls on codes before blanks",
       tight + "\006   more words\005",
       40,
       20,
       {"ab\006\005ab\006\005ab\006\005ab\006\005ab\006\005", "ab\006\005ab\006\005ab\006\005ab",
        "\006more words\005"}},
      {"a hidden mark stays with the word before it", "word~ next", 5, 255, {"word~", "next"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapLine(c.line, c.width, c.maxLength), c.lines) << c.name;
}

TEST(Wrap, SectionsStartAtTheFirstPieceOfTheirLine) {
  PackResult result = PackManuscript(
      "@wrap 20\nfirst line that will wrap twice or more\n@section S\n"
      "second line that wraps as well here\n",
      "w.txt");
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.stats.sections, 1);
  // The header's section start is the first piece of the wrapped line after @section.
  uint16_t start = static_cast<uint16_t>(result.image[36073] | (result.image[36074] << 8));
  EXPECT_EQ(result.lines[start - 1].rfind("second", 0), 0u);
}

}  // namespace
}  // namespace reader
