// A manuscript longer than one volume packed as a series, read back with the reader's decoder.
#include "packer/series.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "host/file_sync.h"
#include "packer/manuscript_file.h"
#include "packer/pack.h"
#include "packer/series_command.h"
#include "packer/series_files.h"
#include "packer_files.h"
#include "ui/reader_state.h"
#include "volume/line_decoder.h"
#include "volume/volume.h"

#ifndef READER_CORPUS_DIR
#define READER_CORPUS_DIR ""
#endif

namespace reader {
namespace {

using testing::Repeat;
using testing::RunPack;
using testing::TempFolder;

// A novel of the corpus with "@section PREFIX N" before each chapter heading, or nothing when
// the corpus is missing.
std::string Sectioned(const std::string& file, const std::string& prefix) {
  // Each line read is written back with a newline, so a novel can be joined to the next without
  // merging two lines.
  std::ifstream in(std::string(READER_CORPUS_DIR) + "/" + file, std::ios::binary);
  // The empty result for a missing file reaches the tests as a Novels without pieces, and they are
  // skipped.
  if (!in) return {};
  // Pride and Prejudice lists its chapters, further indented, before the text.
  const std::regex heading(R"(^(      Chapter|CHAPTER) (\d+) *$)");
  std::string out, line;
  while (std::getline(in, line)) {
    std::smatch match;
    // The directive goes before the heading, which thus becomes the first text line of its
    // section: "CHAPTER 3" with prefix NA is preceded by "@section NA 3".
    if (std::regex_match(line, match, heading))
      out += "@section " + prefix + " " + match[2].str() + "\n";
    out += line + "\n";
  }
  return out;
}

struct Novels {
  std::vector<std::string> pieces;  // each fits one volume
  std::string Joined(const std::string& header) const {
    std::string out = header;
    for (const std::string& piece : pieces) out += piece;
    return out;
  }
};

// Pride and Prejudice, Northanger Abbey and Pride and Prejudice again: some 2 MB and 37 500
// lines, about two and a half volumes.
Novels CorpusNovels(bool sections) {
  Novels novels;
  for (const auto& [file, prefix] :
       {std::pair{"pride-and-prejudice.txt", "PP"}, std::pair{"northanger-abbey.txt", "NA"},
        std::pair{"pride-and-prejudice.txt", "PP2"}}) {
    std::string text = Sectioned(file, prefix);
    // One missing novel gives up the whole set, since the tests count on the size of all three
    // together.
    if (text.empty()) return {};
    // Taking the directives out again leaves the same text lines as in the variant with sections.
    if (!sections) text = std::regex_replace(text, std::regex("@section [^\n]*\n"), "");
    // The novels open with a byte-order mark: only a manuscript's first line may carry one.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    novels.pieces.push_back(text);
  }
  return novels;
}

// 18000 lines in paragraphs of ten: two volumes.
const std::string kParagraphs = Repeat(Repeat("A line of a paragraph.\n", 9) + "\n", 1800);

struct Decoded {
  std::vector<std::string> lines;    // with markup codes
  std::vector<std::string> entries;  // contents-menu entries
};

Decoded Decode(const std::vector<uint8_t>& image) {
  Volume volume(image);
  ReaderState state;
  state.lineCount = volume.header.lineCount();
  Decoded decoded;
  std::string text;
  // Line numbers and menu entries both count from 1, so both loops include their upper bound.
  for (uint16_t n = 1; n <= state.lineCount; ++n) {
    DecodeLineText(volume, state, n, text, true);
    decoded.lines.push_back(text);
  }
  for (int k = 1; k <= volume.header.menuEntryCount(); ++k)
    decoded.entries.push_back(volume.header.menuEntry(k));
  return decoded;
}

// What the series must hold: the pieces packed one by one, in order.
Decoded Expected(const Novels& novels) {
  Decoded expected;
  for (const std::string& piece : novels.pieces) {
    // Each piece is packed as a volume of its own with the menu off. The lines the packer reports,
    // markup codes included, are the reference for the decoded series.
    PackResult packed = PackManuscript("@menu off\n" + piece, "piece.txt");
    EXPECT_TRUE(packed.ok()) << packed.errors.front();
    expected.lines.insert(expected.lines.end(), packed.lines.begin(), packed.lines.end());
  }
  std::smatch match;
  // The regex iterator refers to `all` and `section` while it runs, so both must be named objects
  // that outlive the loop.
  const std::string all = novels.Joined("");
  const std::regex section("@section ([^\n]*)\n");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), section);
       it != std::sregex_iterator(); ++it)
    expected.entries.push_back((*it)[1].str());
  return expected;
}

class CorpusSeries : public ::testing::TestWithParam<bool> {};

// Decodes the volumes one after the other, checks where each cut fell, and joins the results for
// comparison with the novels packed singly. Run once with chapter sections, where cuts must fall
// at section starts, and once without, where they must fall behind empty lines.
TEST_P(CorpusSeries, ThreeVolumesHoldEveryLineOnceInOrderCutAtSectionsOrEmptyLines) {
  const bool sections = GetParam();
  const Novels novels = CorpusNovels(sections);
  if (novels.pieces.empty()) GTEST_SKIP() << "corpus not found in " << READER_CORPUS_DIR;
  const std::string header = "@title Austen Omnibus\n@info From the corpus.\n@info Two lines.\n";
  const SeriesResult series = PackSeries(novels.Joined(header), "omnibus.txt");
  ASSERT_TRUE(series.ok()) << series.errors.front();
  ASSERT_EQ(series.volumes.size(), 3u);

  const Decoded expected = Expected(novels);
  Decoded all;
  int nextSourceLine = 1;
  for (size_t k = 0; k < series.volumes.size(); ++k) {
    const SeriesVolume& part = series.volumes[k];
    SCOPED_TRACE("volume " + std::to_string(k + 1));
    const Volume volume(part.image);
    const std::string number = std::to_string(k + 1) + "/3";
    EXPECT_EQ(volume.header.shortTitle(), "Austen Omnibus " + number);
    // The manuscript's own two info lines come first and the series adds the part line as the
    // third.
    ASSERT_EQ(volume.header.infoLineCount(), 3);
    EXPECT_EQ(volume.header.infoLine(2), "Two lines.");
    EXPECT_EQ(volume.header.infoLine(3), "Part " + std::to_string(k + 1) + " of 3");
    EXPECT_EQ(part.firstSourceLine, nextSourceLine);
    nextSourceLine = part.lastSourceLine + 1;

    const Decoded decoded = Decode(part.image);
    // The calls of front() and back() below need at least one line in this volume and in the one
    // before.
    ASSERT_FALSE(decoded.lines.empty());
    if (k > 0 && sections) {
      // The cut falls at a section start: the volume opens with its first section.
      ASSERT_GE(volume.header.sectionCount(), 1);
      EXPECT_EQ(volume.header.sectionStart(1), 1);
    }
    if (k > 0 && !sections) {
      // The empty line that ends a paragraph stays in the earlier volume, so the next one opens
      // with text.
      EXPECT_TRUE(all.lines.back().empty()) << "cut after \"" << all.lines.back() << "\"";
      EXPECT_FALSE(decoded.lines.front().empty());
    }
    // Appended only after the cut checks, which need all.lines.back() to be the last line of the
    // previous volume.
    all.lines.insert(all.lines.end(), decoded.lines.begin(), decoded.lines.end());
    all.entries.insert(all.entries.end(), decoded.entries.begin(), decoded.entries.end());
  }
  const std::string manuscript = novels.Joined(header);
  // Every manuscript line ends with a newline, so their count is the number of the last source
  // line, which the last volume must reach.
  EXPECT_EQ(nextSourceLine - 1, std::count(manuscript.begin(), manuscript.end(), '\n'));
  // Equal sizes are required first, so the index in the loop below is valid for both lists.
  ASSERT_EQ(all.lines.size(), expected.lines.size());
  for (size_t n = 0; n < all.lines.size(); ++n) ASSERT_EQ(all.lines[n], expected.lines[n]) << n;
  // A cut at a section start must not repeat an entry in two volumes. Without sections both lists
  // must be empty.
  EXPECT_EQ(all.entries, expected.entries);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSeries, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Sections" : "Paragraphs"; });

TEST(Series, ASectionTooLongForAVolumeIsCutAtAnEmptyLineAndReopensInTheNext) {
  // The novels come without their chapter sections, so that the two joined below form one long
  // section.
  const Novels novels = CorpusNovels(false);
  if (novels.pieces.empty()) GTEST_SKIP() << "corpus not found in " << READER_CORPUS_DIR;
  const std::string text = "@section Opening\nA short first section.\n\n@section Everything\n" +
                           novels.pieces[0] + novels.pieces[1] + "@section Close\nThe end.\n";
  const SeriesResult series = PackSeries(text, "long.txt");
  ASSERT_TRUE(series.ok()) << series.errors.front();
  ASSERT_EQ(series.volumes.size(), 2u);
  const Volume first(series.volumes[0].image), second(series.volumes[1].image);
  EXPECT_EQ(first.header.sectionCount(), 2);
  ASSERT_EQ(second.header.sectionCount(), 2);
  EXPECT_EQ(second.header.menuEntry(1), "Everything");
  EXPECT_EQ(second.header.sectionStart(1), 1);
  EXPECT_EQ(second.header.menuEntry(2), "Close");
  const Decoded decoded = Decode(series.volumes[0].image);
  EXPECT_TRUE(decoded.lines.back().empty());
}

// Without sections the cut is the most even one with the fewest volumes (no stub volume), and
// falls before a heading (a short line in capitals after an empty line) rather than after it.
TEST(Series, CutsEvenlyAndBeforeAHeading) {
  const std::string stanza = Repeat("A verse of the canto,\n", 4) + "\n";
  // Canto II is longer by four lines, so that the evenest cut would close volume 1 with its
  // heading.
  // A heading's capitals may be any letters: "ÉPILOGUE" too.
  for (const auto& [heading, shown] : {std::pair<std::string, std::string>{"CANTO II", "CANTO II"},
                                       {"\xC3\x89PILOGUE", "\x90PILOGUE"}}) {
    const std::string text = "CANTO I\n\n" + Repeat(stanza, 1700) + heading + "\n\n" +
                             Repeat(stanza, 1700) + "Three more\nverses\nhere.\n\n";
    const SeriesResult series = PackSeries(text, "canto.txt");
    ASSERT_TRUE(series.ok()) << series.errors.front();
    ASSERT_EQ(series.volumes.size(), 2u);
    EXPECT_EQ(series.volumes[1].firstSourceLine, 8503) << heading;
    EXPECT_EQ(Decode(series.volumes[1].image).lines.front(), shown);
    EXPECT_EQ(series.volumes[0].stats.lines, 8502) << heading;
    EXPECT_EQ(series.volumes[1].stats.lines, 8506) << heading;
  }

  // 16789 + 428 lines as the longest first volume would cut it: even instead.
  const SeriesResult faust = PackSeries(Repeat(stanza, 3443) + "End.\n", "faust.txt");
  ASSERT_TRUE(faust.ok()) << faust.errors.front();
  ASSERT_EQ(faust.volumes.size(), 2u);
  EXPECT_LE(std::abs(faust.volumes[0].stats.lines - faust.volumes[1].stats.lines), 5);
}

TEST(Series, WithWrapAParagraphWithoutEmptyLinesIsCutBetweenItsLines) {
  // One paragraph per line, each wrapped to four lines: 20000 lines.
  const std::string text = "@wrap 20\n" + Repeat(Repeat("abcd ", 16) + "\n", 5000);
  const SeriesResult series = PackSeries(text, "wrapped.txt");
  ASSERT_TRUE(series.ok()) << series.errors.front();
  ASSERT_EQ(series.volumes.size(), 2u);
  // The two volumes even, as cut between the manuscript lines.
  EXPECT_EQ(series.volumes[0].stats.lines, 10000);
  EXPECT_EQ(series.volumes[1].stats.lines, 10000);
  EXPECT_EQ(series.volumes[1].firstSourceLine, 2502);
}

TEST(Series, AManuscriptThatFitsGivesTheOneVolumeOfThePacker) {
  const std::string text = "@title Short\n@section One\nSome text.\n";
  const SeriesResult series = PackSeries(text, "short.txt");
  ASSERT_TRUE(series.ok()) << series.errors.front();
  ASSERT_EQ(series.volumes.size(), 1u);
  // Byte equality with the plain packer's image means that a series of one volume gets no part
  // number or part line.
  EXPECT_EQ(series.volumes[0].image, PackManuscript(text, "short.txt").image);
  // Source lines include the two directives, so the single text line is number 3.
  EXPECT_EQ(series.volumes[0].lastSourceLine, 3);
}

// A series reads its manuscript as the packer does: in UTF-16 it gives the volumes of its
// UTF-8 form.
TEST(Series, AUtf16ManuscriptGivesTheVolumesOfItsUtf8Form) {
  const std::string text = "@title Long\n@section One\n" + kParagraphs + "@section Two\nEnd.\n";
  std::string utf16 = "\xFF\xFE";
  for (const char c : text) utf16 += std::string{c, '\0'};
  const SeriesResult utf8Series = PackSeries(text, "t.txt");
  const SeriesResult utf16Series = PackSeries(utf16, "t.txt");
  ASSERT_TRUE(utf16Series.ok()) << utf16Series.errors.front();
  ASSERT_EQ(utf16Series.volumes.size(), 2u);
  ASSERT_EQ(utf8Series.volumes.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(utf16Series.volumes[k].image, utf8Series.volumes[k].image) << k;
    EXPECT_EQ(utf16Series.volumes[k].lastSourceLine, utf8Series.volumes[k].lastSourceLine) << k;
  }
}

TEST(Series, TenInfoLinesLeaveNoRoomForThePartLine) {
  // Ten info lines of the manuscript's own are all kept and the part line is left out, rather than
  // replacing the tenth.
  const SeriesResult series = PackSeries(Repeat("@info Info.\n", 10) + kParagraphs, "i.txt");
  ASSERT_TRUE(series.ok()) << series.errors.front();
  ASSERT_EQ(series.volumes.size(), 2u);
  for (const SeriesVolume& part : series.volumes) {
    const Volume volume(part.image);
    EXPECT_EQ(volume.header.infoLineCount(), 10);
    EXPECT_EQ(volume.header.infoLine(10), "Info.");
    // Without @title the title comes from the file name: "i.txt" gives "i" followed by a blank and
    // the part number.
    EXPECT_EQ(volume.header.shortTitle().substr(0, 2), "i ");
  }
}

struct FaultCase {
  const char* name;
  std::string manuscript;
  std::string error;  // the one message the series must give, exactly once
  // gtest finds this friend through the argument's type and prints the case by its name, which
  // keeps manuscripts of thousands of lines out of the test output.
  friend void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }
};

class SeriesFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SeriesFaults, AreReportedOnceWithTheirLineAndNoVolumeIsMade) {
  const FaultCase& fault = GetParam();
  const SeriesResult series = PackSeries(fault.manuscript, "f.txt");
  // A fault leaves no volumes at all, not even those for the parts of the manuscript without one.
  EXPECT_TRUE(series.volumes.empty());
  ASSERT_FALSE(series.ok());
  std::string all;
  for (const std::string& error : series.errors) all += error + "\n";
  // rfind with position 0 tests whether the message starts with the expected text. Other messages
  // may stand beside it, but a fault seen again while a further volume is made would raise the
  // count above 1.
  EXPECT_EQ(std::count_if(series.errors.begin(), series.errors.end(),
                          [&](const std::string& e) { return e.rfind(fault.error, 0) == 0; }),
            1)
      << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesFaults,
    ::testing::Values(
        FaultCase{"ParagraphTooLong", Repeat("line\n", 17000),
                  "f.txt:1: the paragraph of lines 1 to 17000 does not fit one volume on its own"},
        FaultCase{"WrappedLineTooLong", "@wrap 20\n" + Repeat("abcdefghi ", 40000) + "\n",
                  "f.txt:2: the line does not fit one volume on its own when it is wrapped"},
        FaultCase{"ParagraphInASection", "@section S\nA\n\n" + Repeat("line\n", 17000),
                  "f.txt:4: the paragraph of lines 4 to 17003 (in the section at line 1) does "
                  "not fit"},
        FaultCase{"BadCharacter", kParagraphs + "a \xE2\x99\xA5 heart\n" + kParagraphs,
                  "f.txt:18001: U+2665"},
        FaultCase{"HeaderDirective", "@scheme 99\n" + kParagraphs, "f.txt:1: @scheme takes"},
        FaultCase{"SectionWithoutText", kParagraphs + "@section A\n@section B\n" + kParagraphs,
                  "f.txt:18001: @section has no text line before the next"}),
    [](const auto& param) { return std::string(param.param.name); });

// 9000 characters without a form, each once (a character is reported once however often it
// stands), then the script they are in.
TEST(Series, ShowsTheFirst100ErrorsAsOneVolumeDoes) {
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 9000; ++c) {
    const char utf8[] = {static_cast<char>(0xE0 | (c >> 12)),
                         static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F)), '\n', '\n'};
    text += std::string(utf8, sizeof utf8);
  }
  const SeriesResult series = PackSeries(text, "f.txt");
  ASSERT_EQ(series.errors.size(), 102u);
  EXPECT_EQ(series.errors[0].rfind("f.txt:1: U+4E00", 0), 0u) << series.errors[0];
  EXPECT_EQ(series.errors[99].rfind("f.txt:199: U+4E63", 0), 0u) << series.errors[99];
  EXPECT_EQ(series.errors[100], "f.txt: too many errors; the rest are not shown");
  EXPECT_EQ(series.errors[101],
            "f.txt: the manuscript is in Han script, which code page 437 "
            "cannot show");
}

TEST(SeriesTitle, ThePartNumberStandsBehindTheTitleWithin30Characters) {
  // The number and the blank before it are taken from the 30 characters first. " 10/12" leaves 24
  // for the title, so a title of 24 characters stays whole and one of 25 loses its last. " 1/2"
  // leaves 26, which cuts the fifth title inside its run of blanks; the blanks left at the end are
  // dropped.
  const struct {
    const char* title;
    int part, count;
    const char* want;
  } cases[] = {
      {"Madame Bovary", 2, 3, "Madame Bovary 2/3"},
      {"Les Miserables, a Novel in Fiv", 1, 4, "Les Miserables, a Novel in 1/4"},
      {"Twenty-four characters x", 10, 12, "Twenty-four characters x 10/12"},
      {"Twenty-five characters xy", 10, 12, "Twenty-five characters x 10/12"},
      {"A title whose cut ends    tail", 1, 2, "A title whose cut ends 1/2"},
      {"", 1, 2, "1/2"},
  };
  for (const auto& c : cases) {
    const std::string title = SeriesTitle(c.title, c.part, c.count);
    EXPECT_EQ(title, c.want) << c.title;
    EXPECT_LE(title.size(), 30u);
  }
}

TEST(SeriesCommand, WritesEveryVolumeOrNone) {
  TempFolder folder;
  const std::string manuscript = folder.Write("book.txt", kParagraphs);
  const std::string prefix = folder.File("book");

  std::filesystem::create_directory(prefix + "-2.img");
  folder.Write("book-1.img", "old");
  testing::CommandRun run = RunPack({"--series", prefix, manuscript});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("book-2.img: cannot write the image"), std::string::npos) << run.err;
  EXPECT_EQ(TempFolder::Read(prefix + "-1.img"), "old");
  std::vector<std::string> names = folder.Names();
  std::sort(names.begin(), names.end());
  // The lock file stays for the next run; no temporary file is left.
  EXPECT_EQ(names, (std::vector<std::string>{"book-1.img", "book-2.img", "book.lock", "book.txt"}));

  std::filesystem::remove(prefix + "-2.img");
  run = RunPack({"--stats", "--series", prefix, manuscript});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "volumes: 2");
  EXPECT_NE(run.out.find("volume 2: manuscript lines 9001 to 18000, lines 9000, sections 0, "
                         "blocks 3, ratio "),
            std::string::npos)
      << run.out;
  for (int k = 1; k <= 2; ++k) {
    const std::string bytes = TempFolder::Read(prefix + "-" + std::to_string(k) + ".img");
    const std::vector<uint8_t> image(bytes.begin(), bytes.end());
    EXPECT_EQ(Volume(image).header.shortTitle(), "book " + std::to_string(k) + "/2");
  }
}

// A series that gets shorter removes its own old volumes, and no other file.
TEST(SeriesCommand, RemovesItsOwnVolumesBeyondTheNewCount) {
  TempFolder folder;
  const std::string prefix = folder.File("saga");
  const std::string longer = folder.Write("saga.txt", kParagraphs + kParagraphs);
  ASSERT_EQ(RunPack({"--series", prefix, longer}).exitCode, 0);
  ASSERT_TRUE(std::filesystem::exists(prefix + "-3.img"));
  // Another book's volume under the fourth name, packed with the series' prefix.
  const std::string other = folder.Write("other.txt", "@title Other 4/5\ntext\n");
  ASSERT_EQ(RunPack({other, "-o", prefix + "-4.img"}).exitCode, 0);

  const std::string shorter = folder.Write("saga.txt", "@section One\nShort now.\n");
  const testing::CommandRun run = RunPack({"--series", prefix, shorter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(prefix + "-1.img"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "-2.img"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "-3.img"));
  EXPECT_TRUE(std::filesystem::exists(prefix + "-4.img"));
  EXPECT_NE(run.err.find("saga-2.img: removed; the series has 1 volume(s) now"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("saga-4.img: not a volume of this series; left as it is"),
            std::string::npos)
      << run.err;
}

TEST(SeriesCommand, AnImageNameThatIsTheManuscriptItselfIsRefused) {
  // The manuscript is named as the second volume's image, directly and through a link.
  TempFolder folder;
  const std::string manuscript = folder.Write("book-2.img", kParagraphs);
  // The link has another name than the manuscript but leads to the same file, so comparing names
  // alone would not catch it.
  std::filesystem::create_symlink(manuscript, folder.File("linked-2.img"));
  for (const char* prefix : {"book", "linked"}) {
    SCOPED_TRACE(prefix);
    const testing::CommandRun run = RunPack({"--series", folder.File(prefix), manuscript});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(std::string(prefix) + "-2.img: the output is the manuscript itself"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(TempFolder::Read(manuscript), kParagraphs);
    // Only the second name clashes, yet the first image must not be written either.
    EXPECT_FALSE(std::filesystem::exists(folder.File(prefix) + "-1.img"));
  }
}

TEST(SeriesCommand, OnlyAManuscriptTooLongForOneVolumeIsPointedToTheSeries) {
  TempFolder folder;
  // The hint depends on the size, not on other faults: 57 sections of one line are too many for
  // one volume, and a bad directive neither hides the hint in a long manuscript nor brings it up
  // in a short one.
  const struct {
    std::string manuscript;
    bool pointed;
  } cases[] = {
      {kParagraphs, true},
      {Repeat("@section S\nx\n", 57), true},
      {"@scheme 99\n" + kParagraphs, true},
      {"@scheme 99\nx\n", false},
  };
  for (const auto& c : cases) {
    const std::string manuscript = folder.Write("book.txt", c.manuscript);
    const testing::CommandRun run = RunPack({manuscript, "-o", folder.File("book.img")});
    EXPECT_EQ(run.exitCode, 1);
    // Comparing the search result with the flag checks both that the hint appears and that it
    // stays away.
    EXPECT_EQ(run.err.find("reader-pack --series OUT-PREFIX " + manuscript +
                           " packs it into a series of volumes") != std::string::npos,
              c.pointed)
        << run.err;
  }
}

// The series PREFIX-1.img, PREFIX-2.img, ... as it is on the disk, up to the first name missing.
std::vector<std::vector<uint8_t>> SeriesOnDisk(const std::string& prefix) {
  std::vector<std::vector<uint8_t>> volumes;
  for (int k = 1; std::filesystem::exists(prefix + "-" + std::to_string(k) + ".img"); ++k) {
    const std::string bytes = TempFolder::Read(prefix + "-" + std::to_string(k) + ".img");
    volumes.emplace_back(bytes.begin(), bytes.end());
  }
  return volumes;
}

std::vector<std::vector<uint8_t>> Images(const SeriesResult& series) {
  std::vector<std::vector<uint8_t>> images;
  for (const SeriesVolume& volume : series.volumes) images.push_back(volume.image);
  return images;
}

// Runs reader-pack --series PREFIX MANUSCRIPT in a child process, which `step` may stop (by
// killing it, say); the child's wait status.
int RunSeriesInChild(const std::string& prefix, const std::string& manuscript,
                     const SeriesStep& step) {
  const pid_t child = fork();
  if (child == 0) {
    ManuscriptFile file;
    std::string error;
    std::ostringstream out, err;
    const bool read = ReadManuscriptFile(manuscript, file, error);
    _exit(read ? RunSeriesCommand(file, manuscript, prefix, false, {}, out, err, step) : 99);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// A series of three volumes written in a folder of its own, its manuscript then cut to the text of
// two volumes for the next run.
struct SeriesToShorten {
  SeriesToShorten() {
    const std::string newText = Repeat(Repeat("Another line.\n", 9) + "\n", 1800);
    EXPECT_EQ(RunPack({"--series", prefix, manuscript}).exitCode, 0);
    oldSeries = SeriesOnDisk(prefix);
    EXPECT_EQ(oldSeries.size(), 3u);
    folder.Write("saga.txt", newText);
    newSeries = Images(PackSeries(newText, manuscript));
    EXPECT_EQ(newSeries.size(), 2u);
  }
  TempFolder folder;
  std::string prefix = folder.File("saga");
  std::string manuscript = folder.Write("saga.txt", kParagraphs + kParagraphs);
  std::vector<std::vector<uint8_t>> oldSeries, newSeries;
};

// A kill -9 at any step of writing a series leaves the old series or, once the commit record
// is written, one that the next run completes (even a run whose manuscript fails): the next
// run finds the old series whole or the new one whole, and no temporary file.
TEST(SeriesCommand, AKillAtAnyStepLeavesTheOldSeriesOrTheNewOne) {
  const struct {
    const char* step;
    bool committed;
  } cases[] = {
      {"staged 1", false}, {"staged 2", false}, {"committed", true},
      {"renamed 1", true}, {"renamed 2", true}, {"old volumes removed", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    SeriesToShorten saga;
    const auto& [folder, prefix, manuscript, oldSeries, newSeries] = saga;

    const int status = RunSeriesInChild(prefix, manuscript, [&](const std::string& step) {
      if (step == c.step) raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(std::filesystem::exists(prefix + ".commit"), c.committed);
    if (!c.committed) {
      EXPECT_EQ(SeriesOnDisk(prefix), oldSeries);
    }

    folder.Write("saga.txt", "@scheme 99\nx\n");
    const testing::CommandRun next = RunPack({"--series", prefix, manuscript});
    EXPECT_EQ(next.exitCode, 1);
    EXPECT_EQ(SeriesOnDisk(prefix) == (c.committed ? newSeries : oldSeries), true) << next.err;
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"saga-1.img", "saga-2.img", "saga-3.img", "saga.lock",
                                         "saga.txt"};
    if (c.committed) expected.erase(expected.begin() + 2);
    EXPECT_EQ(names, expected) << next.err;
  }
}

// The folder syncs of one series write, counted by a stand-in for fsync that fails the one
// numbered `failedFolderSync` (from 1) with EIO.
int folderSyncs = 0;
int failedFolderSync = 0;
int CountingSync(int fd) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && ++folderSyncs == failedFolderSync) {
    errno = EIO;
    return -1;
  }
  return fsync(fd);
}

// A folder sync that fails while a series is written is reported with exit code 1: before the
// commit record is safe the old series stays; after it, the record stays and the next run puts
// the new series in place.
TEST(SeriesCommand, AFailedFolderSyncIsReported) {
  const struct {
    int failed;           // which folder sync fails
    const char* message;  // in the error
    bool committed;       // whether the commit record is left
  } cases[] = {
      {1, "saga.commit: cannot write the commit record", false},
      {2, "saga.commit: cannot write the commit record", false},
      {3, "saga-1.img: cannot sync its folder: Input/output error", true},
      {4, "saga-2.img: cannot sync its folder: Input/output error", true},
      {5, "saga.commit: cannot remove the commit record: Input/output error", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    const SeriesToShorten saga;
    const auto& [folder, prefix, manuscript, oldSeries, newSeries] = saga;
    folderSyncs = 0;
    failedFolderSync = c.failed;
    const SyncCall replaced = ReplaceSyncCall(CountingSync);
    const testing::CommandRun run = RunPack({"--series", prefix, manuscript});
    ReplaceSyncCall(replaced);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::exists(prefix + ".commit"), c.committed);
    if (c.failed <= 2) {
      EXPECT_EQ(SeriesOnDisk(prefix), oldSeries);
    }

    ASSERT_EQ(RunPack({"--series", prefix, manuscript}).exitCode, 0);
    EXPECT_EQ(SeriesOnDisk(prefix), newSeries);
  }
}

// A second run on the same prefix waits until the first has its series in place.
TEST(SeriesCommand, ARunWaitsWhileAnotherHoldsTheSeries) {
  TempFolder folder;
  const std::string prefix = folder.File("book");
  const std::string manuscript = folder.Write("book.txt", kParagraphs);
  // Another run's lock.
  const int lock = open((prefix + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int status = RunSeriesInChild(prefix, manuscript, [&](const std::string& step) {
      if (step == "waiting") (void)!write(ready[1], "w", 1);
    });
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 98);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the child waits for the lock
  close(ready[0]);
  EXPECT_TRUE(SeriesOnDisk(prefix).empty());
  std::vector<std::string> names = folder.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"book.lock", "book.txt"}));
  // The lock is the open file's, which the child shares too: unlocked for both.
  ASSERT_EQ(flock(lock, LOCK_UN), 0);
  close(lock);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(SeriesOnDisk(prefix), Images(PackSeries(kParagraphs, manuscript)));
}

// The temporary files of runs cut off are removed: the series' own, and only those.
TEST(SeriesCommand, RemovesTheTemporaryFilesOfRunsCutOff) {
  TempFolder folder;
  const std::string prefix = folder.File("book");
  const std::string manuscript = folder.Write("book.txt", "Short.\n");
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"book-1.img.a1B2c3", true}, {"book-12.img.XyZ789", true},  {"book.commit.Qw3rty", true},
      {"book-1.img.a1B2c", false}, {"book-x.img.a1B2c3", false},  {"books-1.img.a1B2c3", false},
      {"book-1.img", false},       {"other-1.img.a1B2c3", false}, {"book-1-1.img.a1B2c3", false},
  };
  for (const auto& c : cases) folder.Write(c.name, "staged");
  std::filesystem::create_symlink(manuscript, folder.File("book-2.img.link00"));
  const testing::CommandRun run = RunPack({"--series", prefix, manuscript});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("removed 3 temporary file(s)"), std::string::npos) << run.err;
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(folder.File(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("book-2.img.link00")));
  EXPECT_EQ(TempFolder::Read(manuscript), "Short.\n");
}

// A commit record that is damaged or names files that are not the series' temporaries is
// left as it is, and nothing is written.
TEST(SeriesCommand, ACommitRecordThatIsNotTheSeriesIsLeftAsItIs) {
  TempFolder folder;
  const std::string prefix = folder.File("book");
  const std::string manuscript = folder.Write("book.txt", "Short.\n");
  const std::string outside = folder.Write("outside.abcdef", "not staged");
  SeriesCommit foreign{1, "book", {{outside, prefix + "-1.img"}}};
  SeriesCommit otherVolume{1, "book", {{folder.File("x.img.abcdef"), folder.File("x.img")}}};
  const std::string records[] = {
      "junk\n",
      FormatSeriesCommit({1, "book", {}}).substr(1),
      FormatSeriesCommit(foreign),
      FormatSeriesCommit(otherVolume),
  };
  for (const std::string& record : records) {
    folder.Write("book.commit", record);
    const testing::CommandRun run = RunPack({"--series", prefix, manuscript});
    EXPECT_EQ(run.exitCode, 1) << record;
    EXPECT_NE(run.err.find("book.commit: not a commit record of this series"), std::string::npos)
        << run.err;
    EXPECT_EQ(TempFolder::Read(folder.File("book.commit")), record);
    EXPECT_FALSE(std::filesystem::exists(prefix + "-1.img"));
    EXPECT_EQ(TempFolder::Read(outside), "not staged");
  }
}

TEST(SeriesCommand, UsageErrors) {
  TempFolder folder;
  const std::string manuscript = folder.Write("book.txt", "Text.\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--series", manuscript},
      {"--series", "p", manuscript, "-o", "x.img"},
      {"--series", "p", "q", manuscript},
      // Images named "-1.img", "-2.img", ...
      {"--series", "", manuscript},
      {"--series", folder.File(""), manuscript},
      {"--series", folder.File("-x"), manuscript},
  };
  for (const auto& args : cases) EXPECT_EQ(RunPack(args).exitCode, 2) << args.back();
  const testing::CommandRun run = RunPack({"--stats", "--series", manuscript});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("volumes: 1\nvolume 1: manuscript lines 1 to 1, lines 1,", 0), 0u)
      << run.out;
  EXPECT_EQ(folder.Names().size(), 1u);
}

}  // namespace
}  // namespace reader
