// Plain-text books packed as they are published: a Project Gutenberg text, and any text with a
// pattern for its section headings.
#include "packer/plain_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "packer/pack.h"
#include "packer/series.h"
#include "packer_files.h"
#include "volume/volume.h"

#ifndef READER_CORPUS_DIR
#define READER_CORPUS_DIR ""
#endif

namespace reader {
namespace {

using testing::Repeat;

// Reads the menu back out of a packed image, in order, so the tests compare what a reader would
// find there and not the packer's own lists. Entries are numbered from 1.
std::vector<std::string> Entries(const std::vector<uint8_t>& image) {
  const Volume volume(image);
  std::vector<std::string> entries;
  for (int k = 1; k <= volume.header.menuEntryCount(); ++k)
    entries.push_back(volume.header.menuEntry(k));
  return entries;
}

// Each part sets up one check: a title over 30 characters, indented headings in a table of
// contents, a chapter III that is listed but has no text, a book heading right above a chapter,
// and a text line that starts with an at sign.
const std::string kGutenberg =
    "The Project Gutenberg eBook of A Book\n"
    "\n"
    "Title: A Book with a Title Far Longer than Thirty\n"
    "\n"
    "*** START OF THE PROJECT GUTENBERG EBOOK A BOOK ***\n"
    "\n"
    "CONTENTS\n"
    "\n"
    "  CHAPTER I\n"
    "  CHAPTER II\n"
    "\n"
    "  CHAPTER III\n"
    "\n"
    "BOOK ONE: 1805\n"
    "\n"
    "CHAPTER I\n"
    "\n"
    "The first chapter, in which the Chapter of Lords meets.\n"
    "@home, a line that begins with an at sign.\n"
    "\n"
    "CHAPTER II\n"
    "\n"
    "The second.\n"
    "\n"
    "*** END OF THE PROJECT GUTENBERG EBOOK A BOOK ***\n"
    "\n"
    "The licence: redistribute it under these terms.\n";

TEST(PlainText, AGutenbergTextIsItsBookTitleChaptersAndLicence) {
  PackOptions options;
  options.gutenberg = true;
  const PackResult packed = PackManuscript(kGutenberg, "book.txt", options);
  ASSERT_TRUE(packed.ok()) << packed.errors.front();
  const Volume volume(packed.image);
  EXPECT_EQ(volume.header.shortTitle(), "A Book with a Title Far Longer");
  ASSERT_EQ(packed.warnings.size(), 1u);
  EXPECT_EQ(packed.warnings[0], "book.txt:3: warning: the title is cut to 30 characters");
  // The table of contents starts no section; the book's heading and its first chapter one.
  EXPECT_EQ(Entries(packed.image),
            (std::vector<std::string>{"BOOK ONE: 1805 CHAPTER I", "CHAPTER II", "Licence"}));
  // The book's lines, then the header and the licence.
  const std::vector<std::string>& lines = packed.lines;
  // The volume begins with the blank line after the START marker; the marker itself and the header
  // above it are not there.
  EXPECT_EQ(lines.front(), "");
  EXPECT_EQ(lines[1], "CONTENTS");
  // Section starts count lines from 1 and the vector from 0, hence the - 1.
  EXPECT_EQ(lines[volume.header.sectionStart(1) - 1], "BOOK ONE: 1805");
  EXPECT_EQ(lines[volume.header.sectionStart(2) - 1], "CHAPTER II");
  // The file's header is moved behind the book and opens the last section, ahead of the licence
  // text.
  EXPECT_EQ(lines[volume.header.sectionStart(3) - 1], "The Project Gutenberg eBook of A Book");
  // In this mode a line with an at sign is text, not a directive, and is kept with its sign.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "@home, a line that begins with an at sign."),
            lines.end());
  EXPECT_EQ(lines.back(), "The licence: redistribute it under these terms.");
  // The header is in the Licence section, not in the book.
  const auto licence = lines.begin() + volume.header.sectionStart(3) - 1;
  // Zero before the licence and one after it together show that the header line was moved, neither
  // lost nor copied.
  EXPECT_EQ(std::count(lines.begin(), licence, "Title: A Book with a Title Far Longer than Thirty"),
            0);
  EXPECT_EQ(std::count(licence, lines.end(), "Title: A Book with a Title Far Longer than Thirty"),
            1);
}

TEST(PlainText, SectionsFromAPattern) {
  PackOptions options;
  options.sections = "^Part [0-9]+";
  // A table of contents, then the parts; the last one's name is cut to 40 characters.
  const std::string text =
      "Part 1\nPart 2\n\nPart 3\nIntro.\nPart 1\nOne.\n\nPart 2\nTwo.\n"
      "Part 3\nThree.\nPart 4: " +
      Repeat("long ", 12) + "\nFour.\n";
  const PackResult packed = PackManuscript(text, "p.txt", options);
  ASSERT_TRUE(packed.ok()) << packed.errors.front();
  // The name of Part 4 is cut in the middle of a word: 8 characters up to the blank, six times
  // "long " for 30 more, then "lo" makes 40.
  EXPECT_EQ(Entries(packed.image),
            (std::vector<std::string>{"Part 1", "Part 2", "Part 3",
                                      "Part 4: long long long long long long lo"}));
  EXPECT_EQ(packed.stats.lines, 14);
  EXPECT_EQ(Volume(packed.image).header.sectionStart(1), 6);
  const std::string fault = CheckSectionPattern("(unclosed");
  EXPECT_NE(fault.find("the pattern is not a regular expression"), std::string::npos) << fault;
  const testing::CommandRun run = testing::RunPack({"--sections=(unclosed", "--stats", "p.txt"});
  // A bad pattern ends like any other usage error, with exit code 2, and the message names the
  // option.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--sections: the pattern is not a regular expression"), std::string::npos)
      << run.err;
}

// Takes the largest value that still fits, again and again, so the table must run downwards and
// hold the subtractive pairs: 24 gives X, X, IV. With nothing above C, it suits numbers below 400;
// the test needs 25 at most.
std::string Roman(int n) {
  static const std::pair<int, const char*> kDigits[] = {{100, "C"}, {90, "XC"}, {50, "L"},
                                                        {40, "XL"}, {10, "X"},  {9, "IX"},
                                                        {5, "V"},   {4, "IV"},  {1, "I"}};
  std::string out;
  for (const auto& [value, digits] : kDigits)
    for (; n >= value; n -= value) out += digits;
  return out;
}

// A long novel in books and chapters, as War and Peace is (365 chapters in 15 books, a table of
// contents first): a series of volumes of at most 56 chapters each, every chapter once.
TEST(PlainText, ANovelOfBooksAndChaptersMakesASeriesWithTheMenuOn) {
  std::string contents = "CONTENTS\n\n", body;
  int chapters = 0;
  for (int book = 1; book <= 15; ++book) {
    // Five books of 25 chapters and ten of 24 make 125 + 240 = 365.
    const int count = book <= 5 ? 25 : 24;
    contents += "BOOK " + Roman(book) + "\n\n";
    body += "BOOK " + Roman(book) + "\n\n";
    for (int k = 1; k <= count; ++k, ++chapters) {
      contents += "CHAPTER " + Roman(k) + "\n";
      // In the body each chapter heading is followed by text; in the contents the same headings
      // stand one under another. The headings thus appear twice, and the contents must not add
      // entries.
      body += "CHAPTER " + Roman(k) + "\n\n" + Repeat("A line of the chapter.\n", 20) + "\n";
    }
  }
  ASSERT_EQ(chapters, 365);
  const std::string text = "Title: A Long Novel\n*** START OF THE BOOK ***\n" + contents + body +
                           "*** END OF THE BOOK ***\nThe licence.\n";
  PackOptions options;
  options.gutenberg = true;
  const SeriesResult series = PackSeries(text, "novel.txt", options);
  ASSERT_TRUE(series.ok()) << series.errors.front();
  ASSERT_EQ(series.volumes.size(), 7u);
  std::vector<std::string> entries;
  for (const SeriesVolume& part : series.volumes) {
    const std::vector<std::string> more = Entries(part.image);
    // 366 entries need seven volumes at 56 each. Filling each to the limit would leave 30 for the
    // last, so the bounds of 45 and 53 check that they are spread out; an even share is a little
    // over 52.
    EXPECT_LE(more.size(), 53u);
    EXPECT_GE(more.size(), 45u);  // even volumes: none holds more than 53
    entries.insert(entries.end(), more.begin(), more.end());
  }
  ASSERT_EQ(entries.size(), 366u);  // and the licence
  EXPECT_EQ(entries[0], "BOOK I CHAPTER I");
  EXPECT_EQ(entries[1], "CHAPTER II");
  EXPECT_EQ(entries[25], "BOOK II CHAPTER I");
  EXPECT_EQ(entries.back(), "Licence");
  EXPECT_TRUE(series.warnings.empty()) << series.warnings.front();
}

// The corpus novels are Project Gutenberg texts: each chapter a section, the licence the last.
TEST(PlainText, TheCorpusNovelsAsGutenbergTexts) {
  std::ifstream in(std::string(READER_CORPUS_DIR) + "/pride-and-prejudice.txt", std::ios::binary);
  // The corpus may not be there, so a file that cannot be opened skips the test instead of failing
  // it.
  if (!in) GTEST_SKIP() << "corpus not found in " << READER_CORPUS_DIR;
  std::stringstream text;
  text << in.rdbuf();
  PackOptions options;
  options.gutenberg = true;
  const SeriesResult series = PackSeries(text.str(), "pride-and-prejudice.txt", options);
  ASSERT_TRUE(series.ok()) << series.errors.front();
  std::vector<std::string> entries;
  for (const SeriesVolume& part : series.volumes) {
    const std::vector<std::string> more = Entries(part.image);
    entries.insert(entries.end(), more.begin(), more.end());
  }
  // The 61 chapters and the licence, gathered over the volumes in order.
  ASSERT_EQ(entries.size(), 62u);
  EXPECT_EQ(entries.front(), "Chapter 1");
  EXPECT_EQ(entries[60], "Chapter 61");
  EXPECT_EQ(entries.back(), "Licence");
  // Compares the 19 characters of the book's name and leaves the rest of the volume's title open.
  EXPECT_EQ(Volume(series.volumes[0].image).header.shortTitle().substr(0, 19),
            "Pride and Prejudice");
}

}  // namespace
}  // namespace reader
