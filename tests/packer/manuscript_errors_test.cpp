// Every class of manuscript fault: its message names the line and the fault, the command
// exits with 1 and writes no image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packer/pack.h"
#include "packer_files.h"

namespace reader {
namespace {

using testing::Repeat;
using testing::RunPack;
using testing::TempFolder;

std::string Sections(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += "@section Part " + std::to_string(i) + "\ntext\n";
  return out;
}

// One faulty manuscript and the message it must give. The last two fields have defaults, so a row
// that needs neither strict packing nor another encoding can stop after the message.
struct ErrorCase {
  // This also ends the generated test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::string manuscript;
  // Counted from 1, with directive lines included.
  int line;             // the line the message names
  const char* message;  // a part of the message
  bool strict = false;
  SourceEncoding encoding = SourceEncoding::kUtf8;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing case would be printed as a dump of the struct's bytes instead of
// its name.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ManuscriptErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each case runs twice: first through PackManuscript, where the line number is checked, then
// through the command with the matching options, where the exit code and the files left behind are
// checked.
TEST_P(ManuscriptErrors, AreReportedWithTheirLineAndWriteNoImage) {
  const ErrorCase& c = GetParam();
  PackOptions options;
  options.strict = c.strict;
  options.encoding = c.encoding;
  PackResult result = PackManuscript(c.manuscript, "book.txt", options);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.image.empty());
  const std::string prefix = "book.txt:" + std::to_string(c.line) + ": ";
  // One matching message is enough, so a manuscript that gives further messages still passes. The
  // prefix must stand at the very start of the same message that holds the wanted text.
  bool found = false;
  for (const std::string& e : result.errors)
    found |= e.rfind(prefix, 0) == 0 && e.find(c.message) != std::string::npos;
  EXPECT_TRUE(found) << "wanted " << prefix << "..." << c.message << "\ngot "
                     << result.errors.front();

  TempFolder folder;
  std::string manuscript = folder.Write("book.txt", c.manuscript);
  std::vector<std::string> args = {manuscript, "-o", folder.File("book.img")};
  if (c.strict) args.push_back("--strict");
  // UTF-8 cases pass no option and so also show that it is the command's default encoding.
  if (c.encoding == SourceEncoding::kLatin1) args.insert(args.end(), {"--encoding", "latin1"});
  testing::CommandRun run = RunPack(args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  // The folder held just the manuscript before the run, so this catches a partial image and a
  // forgotten temporary file alike.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"book.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Packer, ManuscriptErrors,
    ::testing::Values(
        ErrorCase{"TooManyLines", Repeat("x\n", 16801), 16801, "more than 16800 lines"},
        ErrorCase{"TooManySections", "@menu off\n" + Sections(141), 282, "more than 140 sections"},
        ErrorCase{"TooManyMenuEntries", Sections(57), 113, "give @menu off"},
        ErrorCase{"TooManySectionsForEitherLimit", Sections(141), 113,
                  "the manuscript has 141 sections: more than 56 with the contents menu on and "
                  "more than the 140 a volume holds at all; cut it to 140 sections and give "
                  "@menu off, or to 56 with the menu"},
        ErrorCase{"LongTitle", "@title " + Repeat("t", 31) + "\nx\n", 1, "at most 30"},
        ErrorCase{"LongTitleLine", "@titleline " + Repeat("t", 41) + "\nx\n", 1, "at most 40"},
        ErrorCase{"TooManyTitleLines", Repeat("@titleline a\n", 4) + "x\n", 4,
                  "more than 3 @titleline"},
        ErrorCase{"LongEntry", "@section " + Repeat("e", 41) + "\nx\n", 1, "at most 40"},
        ErrorCase{"EmptyEntry", "@section\nx\n", 1, "1 to 40 characters"},
        ErrorCase{"LongInfo", "x\n@info " + Repeat("i", 59) + "\n", 2, "at most 58"},
        ErrorCase{"TooManyInfoLines", "x\n" + Repeat("@info\n", 11), 12, "more than 10 @info"},
        ErrorCase{"LongTextLine", "short\n" + Repeat("w", 256) + "\n", 2, "give @wrap"},
        ErrorCase{"LongWithMargin", "@margin 10\n" + Repeat("w", 250) + "\n", 2,
                  "plus a margin of 10"},
        ErrorCase{"LongWithTabs", Repeat("\t", 32) + "x\n", 1, "257 characters long"},
        ErrorCase{"WrapPlusMargin", "@wrap 250\n@margin 10\nx\n", 1, "passes 255"},
        ErrorCase{"ReservedCharacter",
                  "ab\xE2\x99\xA5"
                  "c\n",
                  1, "U+2665 BLACK HEART SUIT at column 3"},
        ErrorCase{"ReservedPointer", "\xE2\x96\xBA\n", 1, "U+25BA BLACK RIGHT-POINTING POINTER"},
        ErrorCase{"ReservedNote", "x\xE2\x99\xAA\n", 1, "U+266A EIGHTH NOTE at column 2"},
        ErrorCase{"ReservedInEntry", "@section A\xE2\x97\x8B\nx\n", 1, "U+25CB WHITE CIRCLE"},
        ErrorCase{"UnmappableCharacter", "snow \xE2\x98\x83\n", 1,
                  "U+2603 SNOWMAN at column 6 has no code page 437 form"},
        ErrorCase{"UnmappableAfterComposedLetter", "e\xCC\x81\xF0\x9F\x98\x80\n", 1,
                  "U+1F600 GRINNING FACE at column 2 has no code page 437 form"},
        ErrorCase{"UnmappableLetter", "x\n\xD0\x96\n", 2,
                  "U+0416 CYRILLIC CAPITAL LETTER ZHE at column 1"},
        ErrorCase{"MarkWithoutLetter", "a\t\xCC\x81\n", 1,
                  "U+0301 COMBINING ACUTE ACCENT at column 3 has no code page 437 form"},
        ErrorCase{"AccentedLetterWhenStrict", "E\xCC\x88\n", 1,
                  "U+00CB LATIN CAPITAL LETTER E WITH DIAERESIS at column 1 has no code page 437 "
                  "form (--strict folds nothing)",
                  true},
        ErrorCase{"SingletonWhenStrict", "\xE2\x84\xA6\n", 1, "U+2126 OHM SIGN at column 1", true},
        ErrorCase{"EscapeCharacter", "a\x1B[2J\n", 1,
                  "the control character U+001B ESCAPE at column 2"},
        ErrorCase{"UnfoldedWhenStrict", "\xE2\x80\x9Cq\n", 1, "U+201C LEFT DOUBLE QUOTATION MARK",
                  true},
        // C1 controls, as Latin-1 reads the bytes 0x80 to 0x9F and as UTF-8 writes them.
        ErrorCase{"Latin1NextLine", "x\nab\x85z\n", 2,
                  "the control character U+0085 NEXT LINE at column 3", false,
                  SourceEncoding::kLatin1},
        ErrorCase{"Utf8C1Control",
                  "\xC2\x9B"
                  "2J\n",
                  1, "the control character U+009B"},
        ErrorCase{"FormFeed", "page\fbreak\n", 1, "U+000C FORM FEED at column 5"},
        ErrorCase{"InvalidUtf8", "fine\nab\xE9z\n", 2, "byte 0xE9 at column 3"},
        ErrorCase{"InvalidUtf8SuggestsEncoding", "caf\xE9\n", 1, "--encoding"},
        ErrorCase{"TruncatedUtf8", "x\xE2\x80", 1, "not valid UTF-8"},
        ErrorCase{"EmptyManuscript", "", 1, "no text lines"},
        ErrorCase{"OnlyDirectives", "@title T\n@scheme 3\n", 2, "no text lines"},
        ErrorCase{"SectionWithoutText", "x\n@section Last\n", 2, "no text line after it"},
        ErrorCase{"SectionBeforeSection", "@section A\n@section B\nx\n", 1,
                  "no text line before the next @section"},
        ErrorCase{"RepeatedScheme", "@scheme 1\nx\n@scheme 2\n", 3,
                  "given twice (first at line 1)"},
        ErrorCase{"RepeatedTitle", "@title A\n@title B\nx\n", 2, "@title is given twice"},
        ErrorCase{"RepeatedWrap", "@wrap 40\n@wrap off\nx\n", 2, "@wrap is given twice"},
        ErrorCase{"UnknownDirective", "@colour 3\nx\n", 1, "unknown directive @colour"},
        ErrorCase{"DirectiveInCapitals", "@Title A\nx\n", 1, "unknown directive @Title"},
        ErrorCase{"SchemeOutOfRange", "@scheme 19\nx\n", 1, "from 0 to 18"},
        ErrorCase{"MarginNotANumber", "@margin wide\nx\n", 1, "from 0 to 80, not \"wide\""},
        ErrorCase{"MenuStyleZero", "@menustyle 0\nx\n", 1, "from 1 to 3"},
        ErrorCase{"BadOutput", "@output screen\nx\n", 1, "none, print, file or both"},
        ErrorCase{"BadPhrases", "@phrases yes\nx\n", 1, "on or off"},
        ErrorCase{"BadMenu", "@menu\nx\n", 1, "on or off"},
        ErrorCase{"WrapTooNarrow", "@wrap 19\nx\n", 1, "from 20 to 255 or off"},
        ErrorCase{"TooManyBlocks", Repeat(Repeat("0123456789", 4) + "\n", 16800), 11012,
                  "more than 7 blocks of 64512 bytes"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// What a message quotes of the manuscript reaches the author's terminal: no control character
// or invisible format character gets there as it is.
TEST(ManuscriptFaults, MessagesQuoteTheManuscriptSafely) {
  struct Case {
    std::string manuscript;
    std::string message;
  };
  // Control characters come out in caret form (0x1B as ^[, 0x07 as ^G, 0x7F as ^?), a tab as \t,
  // and C1 controls and invisible format characters as U+ and their number. A printable letter
  // such as é stays as it is, so the escaping must go by character and not simply replace bytes
  // above 0x7F.
  const Case cases[] = {
      {"@scheme \x1B]0;T\x07\nx\n", "@scheme takes a number from 0 to 18, not \"^[]0;T^G\""},
      {"@foo\x1B[2J\nx\n", "unknown directive @foo^[[2J "},
      {"@scheme 3\t\nx\n", "not \"3\\t\""},
      {"@menu o\xC2\x85n\x7F\nx\n", "not \"oU+0085n^?\""},
      {"@wrap \xE2\x80\xAE"
       "02\nx\n",
       "not \"U+202E02\""},
      {"@output caf\xC3\xA9\nx\n", "not \"caf\xC3\xA9\""},
      // A long value is quoted as far as a message line holds it.
      {"@phrases " + std::string(100000, 'y') + "\nx\n",
       "takes on or off, not \"" + std::string(80, 'y') + "...\""},
  };
  for (const Case& c : cases) {
    const PackResult result = PackManuscript(c.manuscript, "book.txt");
    // The index below needs an entry to exist, and a bad value must not set off a second message.
    ASSERT_EQ(result.errors.size(), 1u) << c.message;
    EXPECT_NE(result.errors[0].find(c.message), std::string::npos) << result.errors[0];
    // This bounds the whole message, prefix and wording included: the value of 100000 letters may
    // add no more than its first 80 and the dots.
    EXPECT_LT(result.errors[0].size(), 200u) << c.message;
    for (char ch : result.errors[0]) {
      // Where char is signed, the first byte of é, 0xC3, would be -61 and fail the comparison with
      // 0x20, although it is allowed here.
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << c.message;
    }
    // The loop above lets through bytes from 0x80 up, and the UTF-8 forms of U+0085 and U+202E
    // consist of such bytes alone, so these two need a search of their own.
    EXPECT_EQ(result.errors[0].find("\xC2\x85"), std::string::npos);
    EXPECT_EQ(result.errors[0].find("\xE2\x80\xAE"), std::string::npos);
  }
}

// A file name is shown as safely as manuscript text: controls as escapes, bytes that are not
// UTF-8 as \xNN, in the packer's messages and the command's.
TEST(ManuscriptFaults, FileNamesAreShownSafely) {
  // The name is just a label here, and no such file has to exist. Its 0xE9 is followed by a dot,
  // which cannot continue a UTF-8 sequence, so that byte must be shown as \xE9.
  const PackResult packed = PackManuscript("@bogus\n", "no\033[2Jfile\xE9.txt");
  ASSERT_FALSE(packed.ok());
  EXPECT_EQ(packed.errors[0].rfind("no^[[2Jfile\\xE9.txt:1: unknown directive", 0), 0u)
      << packed.errors[0];
  // Three ways for an argument to reach an error message: as the manuscript's path, as the value
  // of an option and as an option the command does not know.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--stats", "/nonexistent/no\033[2Jfile.txt"},
        std::vector<std::string>{"--encoding", "x\033]0;", "--stats", "b.txt"},
        std::vector<std::string>{"--\033[2J"}}) {
    const testing::CommandRun run = testing::RunPack(args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err.find('\033'), std::string::npos) << run.err;
    // The escaped form must be there too; otherwise a message that left the argument out would
    // pass the check above.
    EXPECT_NE(run.err.find("^["), std::string::npos) << run.err;
  }
}

// A character that cannot be stored is reported once, at its first line, with its count; the
// messages go by line, and a summary names what they have in common.
TEST(ManuscriptFaults, EachCharacterOnceWithItsCountAndTheCause) {
  const PackResult russian = PackManuscript(
      "Title\n\xD0\xB1\xD0\xB0\n\xD0\xB0\xD0\xB1\xD0\xB1\n" + Repeat("\xD0\xB1\n", 1231), "r.txt");
  EXPECT_EQ(russian.errors,
            (std::vector<std::string>{
                "r.txt:2: U+0431 CYRILLIC SMALL LETTER BE at column 1 has no code page 437 form "
                "(1 234 times; first here)",
                "r.txt:2: U+0430 CYRILLIC SMALL LETTER A at column 2 has no code page 437 form "
                "(2 times; first here)",
                "r.txt: the manuscript is in Cyrillic script, which code page 437 cannot show"}));

  // “quoted” and é written as UTF-8, read as cp1252 and saved as UTF-8 again.
  const std::string doubled =
      "\xC3\xA2\xE2\x82\xAC\xC5\x93quoted\xC3\xA2\xE2\x82\xAC\xC2\x9D caf\xC3\x83\xC2\xA9\n";
  // The opening quote is the bytes E2 80 9C, which cp1252 reads as â, € and œ; saved as UTF-8
  // these become the seven bytes that start the text above. The per mille sign in front has no
  // code page 437 form, so packing fails for a reason of its own and the advice comes as the last
  // error.
  const PackResult garbled = PackManuscript("x \xE2\x80\xB0\n" + doubled, "d.txt");
  ASSERT_FALSE(garbled.ok());
  EXPECT_EQ(garbled.errors.back(),
            "d.txt: the file looks like UTF-8 read as cp1252 and saved again as UTF-8; convert it "
            "back (iconv -f utf-8 -t cp1252, then pack the result)");
  // Without a fault of its own (“ and é only), a warning.
  const std::string quotes =
      "\xC3\xA2\xE2\x82\xAC\xC5\x93q\xC3\xA2\xE2\x82\xAC\xC5\x93 caf\xC3\x83\xC2\xA9\n";
  const PackResult packs = PackManuscript(quotes, "d.txt");
  ASSERT_TRUE(packs.ok()) << packs.errors.front();
  // The same finding is now a warning, and the pack still succeeds: the garbled letters can all be
  // stored, directly or folded, so nothing but this message tells the author.
  ASSERT_EQ(packs.warnings.size(), 1u);
  EXPECT_EQ(
      packs.warnings[0].rfind("d.txt:1: warning: the file looks like UTF-8 read as cp1252", 0), 0u);
  // A few such letters in ordinary text are no sign of it.
  EXPECT_TRUE(PackManuscript("Ã© and Â£\n", "o.txt").warnings.empty());
}

TEST(ManuscriptFaults, GiveOneMessageEach) {
  PackResult result = PackManuscript(
      "@section A\nbad \xE2\x99\xA5 here\n@scheme 99\n@section B\nfine\n", "book.txt");
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(result.errors[0].rfind("book.txt:2: U+2665", 0), 0u) << result.errors[0];
  EXPECT_EQ(result.errors[1].rfind("book.txt:3: @scheme", 0), 0u) << result.errors[1];
}

// Faults are found in several passes (characters as lines are read, lengths and sections
// after), but reported by line; with too many, the first by line are shown.
TEST(ManuscriptFaults, AreReportedInTheOrderOfTheirLines) {
  // One character more than the longest line a volume takes, 255.
  const std::string longLine = Repeat("w", 256) + "\n";
  // The two long lines lie on either side of the bad directive, so messages kept in the order of
  // the passes would not come out as 1, 2, 3.
  PackResult result = PackManuscript(longLine + "@scheme 99\n" + longLine, "book.txt");
  ASSERT_EQ(result.errors.size(), 3u);
  EXPECT_EQ(result.errors[0].rfind("book.txt:1: the line is 256", 0), 0u) << result.errors[0];
  EXPECT_EQ(result.errors[1].rfind("book.txt:2: @scheme", 0), 0u) << result.errors[1];
  EXPECT_EQ(result.errors[2].rfind("book.txt:3: the line is 256", 0), 0u) << result.errors[2];

  result = PackManuscript(longLine + Repeat("@bogus\n", 300), "book.txt");
  ASSERT_EQ(result.errors.size(), 101u);
  EXPECT_EQ(result.errors[0].rfind("book.txt:1: the line is 256", 0), 0u) << result.errors[0];
  EXPECT_EQ(result.errors[99].rfind("book.txt:100: unknown directive", 0), 0u);
  // The closing message stands for the file as a whole, so it has no line number.
  EXPECT_EQ(result.errors[100], "book.txt: too many errors; the rest are not shown");
}

TEST(PackCommand, ReportsAnUnreadableManuscript) {
  TempFolder folder;
  testing::CommandRun run = RunPack({folder.File("missing.txt"), "-o", folder.File("x.img")});
  EXPECT_EQ(run.exitCode, 1);
  // The message must begin with the path as it was given, with no line number, since no line was
  // read.
  EXPECT_EQ(run.err.rfind(folder.File("missing.txt") + ": cannot read", 0), 0u) << run.err;
  EXPECT_TRUE(folder.Names().empty());
}

// On Linux a folder can be opened for reading and it is the read that fails, so a check of the
// open alone would take it for an empty manuscript.
TEST(PackCommand, ReportsAManuscriptThatIsAFolder) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("book"));
  testing::CommandRun run = RunPack({folder.File("book"), "-o", folder.File("x.img")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.rfind(folder.File("book") + ": cannot read", 0), 0u) << run.err;
  // The folder given as the manuscript is still there, and no image has been put beside it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"book"});
}

// The image named by -o may be the author's last good one, so a manuscript that fails to pack must
// leave its bytes alone.
TEST(PackCommand, LeavesAnExistingImageAsItWasOnFailure) {
  TempFolder folder;
  std::string image = folder.Write("book.img", "old image");
  std::string manuscript = folder.Write("book.txt", "@scheme 99\ntext\n");
  EXPECT_EQ(RunPack({manuscript, "-o", image}).exitCode, 1);
  EXPECT_EQ(TempFolder::Read(image), "old image");
  // The manuscript and the old image; a third name would be a temporary file left behind.
  EXPECT_EQ(folder.Names().size(), 2u);
}

// The manuscript packs without fault, so the failure comes from writing. The missing folders are
// not created, and the message names the image rather than the manuscript.
TEST(PackCommand, ReportsAnImageThatCannotBeWritten) {
  TempFolder folder;
  std::string manuscript = folder.Write("book.txt", "text\n");
  testing::CommandRun run = RunPack({manuscript, "-o", folder.File("no/such/dir/book.img")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("book.img: cannot write"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace reader

namespace reader {
namespace {

// A menu of three columns cuts its entries to 22 characters: entries that come out the same
// there are named, entries the same in full are not.
TEST(ManuscriptWarnings, EntriesTheMenuShowsAlike) {
  std::string text = "@section Book Seven CHAPTER VII\nx\n@section Book Seven CHAPTER VIII\nx\n";
  // These bring the menu to 31 entries, enough for its three columns. They are also the control:
  // 29 entries the same in full, which must give no warning.
  for (int k = 1; k <= 29; ++k) text += "@section Same\nx\n";
  const PackResult packed = PackManuscript(text, "m.txt");
  ASSERT_TRUE(packed.ok()) << packed.errors.front();
  // Comparing the whole list also proves that there is just this one warning.
  EXPECT_EQ(packed.warnings,
            (std::vector<std::string>{
                "m.txt:3: warning: the contents menu shows this entry and the one of line 1 both "
                "as \"Book Seven CHAPTER VII\" (its three columns show 22 characters); give "
                "entries that differ within them"}));
  // Two columns show entries whole; with the menu off there is none.
  EXPECT_TRUE(PackManuscript("@section Book Seven CHAPTER VII\nx\n@section Book Seven CHAPTER "
                             "VIII\nx\n",
                             "m.txt")
                  .warnings.empty());
  // The same 31 sections as above, so the menu being off is all that takes the warning away.
  EXPECT_TRUE(PackManuscript("@menu off\n" + text, "m.txt").warnings.empty());
}

}  // namespace
}  // namespace reader
