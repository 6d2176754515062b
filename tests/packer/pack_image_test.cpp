// The image the packer writes: header fields, text blocks, and how characters become bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "packer/pack.h"
#include "packer_files.h"
#include "volume/manuscript_header.h"

namespace reader {
namespace {

using namespace header_layout;

// Characters as UTF-8.
std::string Utf8(std::u32string_view chars) {
  // Each branch puts the high bits in the lead byte and six bits in each byte after it: U+00E9 is
  // below 0x800, so it gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. Surrogates are not checked
  // for, so callers pass whole characters.
  std::string out;
  for (char32_t c : chars) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

// Packs a manuscript that is expected to succeed. The fixed path matters to the tests: "my-book"
// becomes the default title, and the full path is the prefix of warnings and notes. It uses EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value, so a test goes on
// after a failure here.
PackResult Pack(const std::string& manuscript, PackOptions options = {}) {
  PackResult result = PackManuscript(manuscript, "dir/my-book.txt", options);
  EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
  return result;
}

std::string StoredLine(const PackResult& result, int n) {
  ManuscriptHeader header(result.image.data());
  const uint8_t* block = result.image.data() + kSize;
  for (int k = 1; k <= kMaxBlocks; ++k) {
    if (n <= header.blockLastLine(k)) break;
    block += kTextBlockSize;
  }
  // The line index is an offset within the line's own block, not within the image, so the block
  // has to be found first.
  const char* start = reinterpret_cast<const char*>(block) + header.lineIndex(n);
  // The search is bounded by what is left of this block, so a missing CR gives an empty string
  // instead of running into the next block.
  const void* end = std::memchr(start, '\r', kTextBlockSize - header.lineIndex(n));
  return end ? std::string(start, static_cast<const char*>(end)) : std::string();
}

TEST(PackImage, HeaderFieldsComeFromTheDirectives) {
  PackResult result = Pack(
      "@title The Book\n@titleline First\n@titleline Second\n@info About\n@info\n"
      "@scheme 7\n@margin 4\n@menustyle 2\n@output file\n@phrases off\n"
      "before\n@section One\na\nb\n@section Two\nc\n");
  ManuscriptHeader h(result.image.data());
  // A block takes its full size in the image however little text it holds; four short lines still
  // cost one whole block.
  EXPECT_EQ(result.image.size(), kSize + kTextBlockSize);
  EXPECT_EQ(h.blockCount(), 1);
  EXPECT_EQ(h.shortTitle(), "The Book");
  EXPECT_EQ(h.titleLineCount(), 2);
  EXPECT_EQ(h.titleLine(2), "Second");
  EXPECT_EQ(h.infoLineCount(), 2);
  EXPECT_EQ(h.infoLine(1), "About");
  // An @info without text is an empty line of its own and counts towards the two, rather than
  // being ignored.
  EXPECT_EQ(h.infoLine(2), "");
  EXPECT_EQ(h.schemeNumber(), 7);
  EXPECT_EQ(h.leftMargin(), 4);
  EXPECT_EQ(h.menuStyle(), 2);
  EXPECT_EQ(h.outputRights(), 2);
  EXPECT_EQ(h.phraseCoded(), 0);
  EXPECT_EQ(h.lineCount(), 4);
  EXPECT_EQ(h.sectionCount(), 2);
  EXPECT_EQ(h.sectionStart(1), 2);
  EXPECT_EQ(h.sectionStart(2), 4);
  EXPECT_EQ(h.menuEntryCount(), 2);
  EXPECT_EQ(h.menuEntry(2), "Two");
  EXPECT_EQ(h.blockLastLine(1), 4);
  EXPECT_EQ(StoredLine(result, 1), "before");
  EXPECT_EQ(StoredLine(result, 4), "c");
}

// A manuscript without directives shows the value each header field falls back to, and what fills
// the space that nothing uses.
TEST(PackImage, DefaultsAndFiller) {
  PackResult result = Pack("only\n");
  ManuscriptHeader h(result.image.data());
  EXPECT_EQ(h.shortTitle(), "my-book");
  EXPECT_EQ(h.schemeNumber(), 0);
  EXPECT_EQ(h.leftMargin(), 0);
  EXPECT_EQ(h.menuStyle(), 1);
  EXPECT_EQ(h.outputRights(), 3);
  EXPECT_NE(h.phraseCoded(), 0);
  EXPECT_EQ(h.titleLineCount(), 0);
  EXPECT_EQ(h.sectionCount(), 0);
  EXPECT_EQ(h.menuEntryCount(), 0);
  for (int k = 2; k <= kMaxBlocks; ++k) EXPECT_EQ(h.blockLastLine(k), 0);
  // Unused string tails, slots and words are filler.
  EXPECT_EQ(result.image[kShortTitle + 1 + 7], kFiller);
  EXPECT_EQ(result.image[kTitleLines], kFiller);
  EXPECT_EQ(result.image[kMenuEntries + 100], kFiller);
  // One line uses the first two-byte word of the index, so the second word is still filler.
  EXPECT_EQ(result.image[kLineIndex + 2], kFiller);
  EXPECT_EQ(result.image[kSectionStart], kFiller);
  EXPECT_EQ(result.image[kInfoLines + 58 * 2], kFiller);
  // The block: the line, its CR, then blanks.
  const uint8_t* block = result.image.data() + kSize;
  // Phrase coding is on by default and may store "only" in fewer than four bytes, so the place of
  // the CR is worked out from the stored line and not from the source text.
  EXPECT_EQ(block[h.lineIndex(1) + StoredLine(result, 1).size()], 13);
  for (size_t i = StoredLine(result, 1).size() + 1; i < kTextBlockSize; ++i)
    ASSERT_EQ(block[i], ' ') << i;
}

// The default title is the file name folded like text, however the name is written; a name
// that gives no title is warned about.
TEST(PackImage, DefaultTitleFoldsTheFileName) {
  struct Case {
    const char* fileName;
    const char* title;
  };
  // The first three names write the same letter as one character, as e plus a combining accent and
  // as a byte that is not valid UTF-8, and must give one title. The code page has the small e with
  // diaeresis (0x89) but not the capital, which becomes a plain E. The snowman has no plain form,
  // so nothing is left for a title.
  const Case cases[] = {
      {"dir/caf\xC3\xA9.txt", "caf\x82"},   // precomposed
      {"dir/cafe\xCC\x81.txt", "caf\x82"},  // decomposed, as some systems store names
      {"dir/caf\xE9.txt", "caf\x82"},       // Latin-1
      {"\xC3\x8Blla \xE2\x80\x94 Gabri\xC3\xABl", "Ella -- Gabri\x89l"},
      {"\xE2\x98\x83.txt", ""},
  };
  for (const Case& c : cases) {
    // Strict refuses folds in the text, yet these names are still folded and the pack succeeds:
    // the option does not reach the file name.
    PackOptions strict;
    strict.strict = true;
    const PackResult result = PackManuscript("text\n", c.fileName, strict);
    ASSERT_TRUE(result.ok()) << c.fileName;
    EXPECT_EQ(ManuscriptHeader(result.image.data()).shortTitle(), c.title) << c.fileName;
    const std::string warning = std::string(c.fileName) + ": warning: the file name gives no title";
    // Compares two truth values, so the test fails both when an empty title brings no warning and
    // when a usable title brings this one. rfind at position 0 is a prefix test.
    EXPECT_EQ(result.warnings.size() == 1 && result.warnings[0].rfind(warning, 0) == 0,
              std::string(c.title).empty())
        << c.fileName;
  }
}

// With the menu off, sections are still recorded, and the menu slots stay filler instead of
// holding empty names.
TEST(PackImage, MenuOffKeepsSectionsButNoEntries) {
  PackResult result = Pack("@menu off\n@section A\nx\n@section B\ny\n");
  ManuscriptHeader h(result.image.data());
  EXPECT_EQ(h.sectionCount(), 2);
  EXPECT_EQ(h.menuEntryCount(), 0);
  EXPECT_EQ(result.image[kMenuEntries], kFiller);
}

TEST(PackImage, FillsBlocksWithoutSplittingALine) {
  // 40 digits and a CR per line: 1573 lines fill 64493 bytes, the 1574th starts block 2.
  std::string manuscript;
  // The phrase table has no digits, so coding cannot shorten these lines even though phrases are
  // on. Each takes exactly 41 bytes, which the sums below depend on.
  for (int i = 0; i < 2000; ++i) manuscript += "0123456789012345678901234567890123456789\n";
  PackResult result = Pack(manuscript);
  ManuscriptHeader h(result.image.data());
  EXPECT_EQ(h.blockCount(), 2);
  EXPECT_EQ(result.image.size(), kSize + 2 * kTextBlockSize);
  EXPECT_EQ(h.blockLastLine(1), 1573);
  EXPECT_EQ(h.blockLastLine(2), 2000);
  EXPECT_EQ(h.blockLastLine(3), 0);
  EXPECT_EQ(h.lineIndex(1573), 1572 * 41);
  EXPECT_EQ(h.lineIndex(1574), 0);
  EXPECT_EQ(result.image[kSize + 1573 * 41], ' ');
  EXPECT_EQ(StoredLine(result, 1574), "0123456789012345678901234567890123456789");
}

TEST(PackImage, MarkupTabsAndHiddenMarks) {
  PackResult result =
      Pack("@phrases off\n<b>B</b><i>I</i><u>U</u>\n<<b> and <<</i> stay, <x> too\na\tb~c\n@@at\n");
  // Each tag becomes one control byte: 6 and 5 around bold, 16 and 17 around italic, 3 and 4
  // around underline. The literal is split after \x06 because B is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(result.lines[0],
            "\x06"
            "B\x05\x10I\x11\x03U\x04");
  // An extra "<" right before a tag is dropped and leaves the tag as text, so "<<b>" gives "<b>"
  // and three signs before "/i>" become two. "<x>" is no tag and passes unchanged.
  EXPECT_EQ(result.lines[1], "<b> and <</i> stay, <x> too");
  EXPECT_EQ(result.lines[2], "a\tb~c");
  // A doubled at sign at the start of a line stands for one, so text can begin with "@" without
  // being taken for a directive.
  EXPECT_EQ(result.lines[3], "@at");
  EXPECT_EQ(result.stats.hiddenMarks, 1);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0].rfind("dir/my-book.txt:4: warning: 1 hidden mark", 0), 0u);
}

// One warning for all the hidden marks, with their count, naming the first line that has one
// (a directive's "~" is a plain character and counts for nothing).
TEST(PackImage, HiddenMarkWarningNamesTheFirstLineWithOne) {
  const struct {
    const char* manuscript;
    const char* warning;
  } cases[] = {
      {"plain\n~a\nb\nc~~\n", "f.txt:2: warning: 3 hidden mark(s)"},
      {"@title ~\na\nb\nc~\n~\n", "f.txt:4: warning: 2 hidden mark(s)"},
      {"a\nb\nc\n~\n", "f.txt:4: warning: 1 hidden mark(s)"},
  };
  for (const auto& c : cases) {
    const PackResult result = PackManuscript(c.manuscript, "f.txt");
    ASSERT_EQ(result.warnings.size(), 1u) << c.manuscript;
    // Just the start of the message is compared, which covers the place and the count and leaves
    // the wording after them free.
    EXPECT_EQ(result.warnings[0].rfind(c.warning, 0), 0u) << result.warnings[0];
  }
}

// Tags and "~" in a directive's text are kept as typed: they turn into no control bytes and add
// nothing to the count of hidden marks.
TEST(PackImage, DirectiveTextsHoldNoMarkup) {
  PackResult result = Pack("@title <b>~\n@section a<i>\nx\n");
  ManuscriptHeader h(result.image.data());
  EXPECT_EQ(h.shortTitle(), "<b>~");
  EXPECT_EQ(h.menuEntry(1), "a<i>");
  EXPECT_EQ(result.stats.hiddenMarks, 0);
}

TEST(PackImage, CharactersBecomeCodePage437) {
  // section sign, e acute (precomposed and combining), box corner, no-break space, smiley.
  PackResult result =
      Pack("@phrases off\n\xC2\xA7 \xC3\xA9 e\xCC\x81 \xE2\x95\x94 \xC2\xA0 \xE2\x98\xBA\n");
  // The letter e with a combining acute gives the same byte as the precomposed letter, and neither
  // counts as a fold because the code page has the character.
  EXPECT_EQ(result.lines[0], "\x15 \x82 \x82 \xC9 \xFF \x01");
  EXPECT_EQ(result.stats.folded, 0);
  // Of the characters here that land below 32, the section sign (21) is warned about and the
  // smiley (1) is not.
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find(
                ":2: warning: U+00A7 SECTION SIGN at column 1 is the printer control byte 21"),
            std::string::npos);
}

TEST(PackImage, FoldsTypographicCharacters) {
  // The literals are broken wherever a letter or digit after an escape would be read as more of
  // it, as with "d" after \x9C. Joining the pieces would change the bytes.
  PackResult result = Pack(
      "\xE2\x80\x98q\xE2\x80\x99 \xE2\x80\x9C"
      "dq\xE2\x80\x9D a\xE2\x80\x94"
      "b c\xE2\x80\x93"
      "d "
      "e\xE2\x80\xA6 \xC5\x93uvre \xEF\xAC\x81ne \xC2\xA9 \xE2\x82\xAC"
      "5 3\xC3\x97"
      "4 "
      "\xE2\x80\xA2 \xC3\x80 A\xCC\x80 \xC3\xB8 so\xC2\xAD"
      "ft zero\xE2\x80\x8Bwidth\n");
  // Phrases are on here, yet the expected text is plain: result.lines holds the lines before
  // phrase coding, while the image holds the coded form.
  EXPECT_EQ(result.lines[0],
            "'q' \"dq\" a--b c-d e... oeuvre fine (c) EUR5 3x4 \xF9 A A o soft zerowidth");
  // Folds count source characters, not the bytes they produce: the ellipsis is one fold for three
  // dots, A with a combining grave is one, and the soft hyphen and zero-width space count although
  // they leave nothing behind.
  EXPECT_EQ(result.stats.folded, 18);
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0], "dir/my-book.txt: folded 18 character(s) to plain forms");
}

// Every character of the folding list, one at a time: its plain form, counted as one fold.
TEST(PackImage, EveryCharacterOfTheFoldingList) {
  struct Case {
    char32_t c;
    const char* plain;
  };
  const Case cases[] = {
      {0x2018, "'"},   {0x2019, "'"},  {0x201A, "'"},   {0x201B, "'"},   {0x2032, "'"},
      {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""},  {0x201F, "\""},  {0x2033, "\""},
      {0x2010, "-"},   {0x2011, "-"},  {0x2012, "-"},   {0x2013, "-"},   {0x2212, "-"},
      {0x2014, "--"},  {0x2015, "--"}, {0x2026, "..."}, {0x2000, " "},   {0x2005, " "},
      {0x200A, " "},   {0x202F, " "},  {0x205F, " "},   {0x0153, "oe"},  {0x0152, "OE"},
      {0xFB01, "fi"},  {0xFB02, "fl"}, {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "(TM)"},
      {0x20AC, "EUR"}, {0x00D7, "x"},  {0x2039, "<"},   {0x203A, ">"},   {0x2022, "\xF9"},
      {0x00C0, "A"},   {0x00C2, "A"},  {0x00C8, "E"},   {0x00CA, "E"},   {0x00CE, "I"},
      {0x00D4, "O"},   {0x00DB, "U"},  {0x00C1, "A"},   {0x00CD, "I"},   {0x00D3, "O"},
      {0x00DA, "U"},   {0x00C3, "A"},  {0x00D5, "O"},   {0x00E3, "a"},   {0x00F5, "o"},
      {0x00F8, "o"},   {0x00D8, "O"},  {0x00AD, ""},    {0x200B, ""},    {0x200C, ""},
      {0x200D, ""},    {0xFEFF, ""},
  };
  for (const Case& c : cases) {
    const std::string utf8 = Utf8(std::u32string(1, c.c));
    // The brackets make an empty result visible as "[]". They also keep U+FEFF away from the start
    // of the file, where it would be a byte order mark and not a character of the text.
    PackResult result = PackManuscript("@phrases off\n[" + utf8 + "]\n", "f.txt");
    ASSERT_TRUE(result.ok()) << std::hex << static_cast<unsigned>(c.c) << " "
                             << result.errors.front();
    EXPECT_EQ(result.lines[0], std::string("[") + c.plain + "]")
        << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(result.stats.folded, 1) << std::hex << static_cast<unsigned>(c.c);
  }
}

// Latin letters with diacritics that the code page lacks, precomposed or not, become the
// longest composed start of their canonical decomposition that it has; canonical singletons
// become the character NFC makes of them. Each is one fold, and --strict refuses each.
TEST(PackImage, FoldsLatinLettersByCanonicalDecomposition) {
  struct Case {
    std::u32string chars;
    const char* bytes;
  };
  // U+01D6 is u with diaeresis and macron. The code page has u with diaeresis, so folding stops
  // there at 0x81 and loses just the macron. U+01FF is o with stroke and acute; neither it nor o
  // with stroke is in the code page, so it goes down to a plain "o", still as one fold.
  const Case cases[] = {
      {U"\u00CB", "E"},    {U"\u00CC", "I"},    {U"\u00D2", "O"},           {U"\u00DD", "Y"},
      {U"\u00FD", "y"},    {U"\u0160", "S"},    {U"\u0161", "s"},           {U"\u017D", "Z"},
      {U"\u017E", "z"},    {U"\u0178", "Y"},    {U"E\u0308", "E"},          {U"\u0105", "a"},
      {U"\u0119", "e"},    {U"\u01D6", "\x81"}, {U"u\u0308\u0304", "\x81"}, {U"\u01FA", "\x8F"},
      {U"\u1EBF", "\x88"}, {U"x\u0301", "x"},   {U"\u01FF", "o"},           {U"\u2126", "\xEA"},
      {U"\u212B", "\x8F"}, {U"\u212A", "K"},
  };
  PackOptions strict;
  strict.strict = true;
  for (const Case& c : cases) {
    const std::string manuscript = "@phrases off\n[" + Utf8(c.chars) + "]\n";
    const PackResult result = PackManuscript(manuscript, "f.txt");
    const std::string code = std::to_string(static_cast<unsigned>(c.chars[0]));
    ASSERT_TRUE(result.ok()) << code << " " << result.errors.front();
    EXPECT_EQ(result.lines[0], std::string("[") + c.bytes + "]") << code;
    EXPECT_EQ(result.stats.folded, 1) << code;
    // The same text must fail under strict, which shows that the result above came from a fold and
    // not from a byte of the code page.
    EXPECT_FALSE(PackManuscript(manuscript, "f.txt", strict).ok()) << code;
  }
}

// A letter keeps at most 30 combining marks (Unicode's stream-safe limit): the rest are dropped
// with one warning a line, at the first letter that has more. Below the limit nothing is said.
TEST(PackImage, ALetterKeepsAtMost30CombiningMarks) {
  const auto marks = [](size_t count, char32_t mark) { return std::u32string(count, mark); };
  struct Case {
    std::u32string line;
    const char* bytes;
    const char* warning;  // null: none
  };
  // The first two cases sit on either side of the limit: 30 marks pass in silence and the 31st
  // brings the warning. In the third, two letters are over the limit, but the single warning names
  // the first of them, the "e" at column 4, with its own count.
  const Case cases[] = {
      {U"e" + marks(30, U'\u0301'), "\x82", nullptr},
      {U"e" + marks(31, U'\u0301'), "\x82",
       "f.txt:2: warning: the character at column 1 carries 31 combining marks; the first 30 are "
       "kept, the rest dropped"},
      {U"ab e" + marks(100000, U'\u0301') + U" u" + marks(40, U'\u0308'), "ab \x82 \x81",
       "f.txt:2: warning: the character at column 4 carries 100000 combining marks; the first "
       "30 are kept, the rest dropped"},
      // The marks past the limit are dropped whatever they are.
      {U"a" + marks(30, U'\u0300') + U"\u0334", "\x85", "carries 31 combining marks"},
  };
  for (const Case& c : cases) {
    const PackResult result = PackManuscript("@phrases off\n" + Utf8(c.line) + "\n", "f.txt");
    const std::string trace = c.warning ? c.warning : c.bytes;
    ASSERT_TRUE(result.ok()) << trace << " " << result.errors.front();
    EXPECT_EQ(result.lines[0], c.bytes) << trace;
    if (c.warning == nullptr) {
      // gtest evaluates the message only when the check fails, so front() is not reached on an
      // empty list.
      EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    } else {
      ASSERT_EQ(result.warnings.size(), 1u) << trace;
      // Searches anywhere in the message, since the last case gives a fragment from its middle.
      EXPECT_NE(result.warnings[0].find(c.warning), std::string::npos) << result.warnings[0];
    }
  }
}

// Latin letters without a canonical decomposition: a form of a base letter by its Unicode
// name (with stroke, dotless, barred) is that letter; a compatibility decomposition gives the
// forms of its parts. Each is one fold, --strict refuses each, and letters that are no form of
// a base letter stay errors.
TEST(PackImage, FoldsLatinLettersWithoutADecomposition) {
  struct Case {
    char32_t c;
    const char* bytes;
  };
  // Foldings can follow one another: U+01C5 splits into D and z with caron, which then loses its
  // caron, giving "Dz". U+0149 splits into the modifier apostrophe and n, giving "'n". The middle
  // dot in the parts of U+0140 is dropped. Each still counts as one fold.
  const Case cases[] = {
      {0x0131, "i"}, {0x0130, "I"},  {0x0111, "d"},  {0x0110, "D"}, {0x0142, "l"},
      {0x0141, "L"}, {0x0127, "h"},  {0x0126, "H"},  {0x0167, "t"}, {0x0166, "T"},
      {0x0140, "l"}, {0x013F, "L"},  {0x0149, "'n"}, {0x017F, "s"}, {0x00F8, "o"},
      {0x00D8, "O"}, {0x0133, "ij"}, {0x01C5, "Dz"}, {0x0237, "j"}, {0x0275, "o"},
      {0x0253, "b"}, {0x01B6, "z"},  {0xFB00, "ff"}, {0x1E9B, "s"}, {0x02BC, "'"},
  };
  PackOptions strict;
  strict.strict = true;
  for (const Case& c : cases) {
    const std::string manuscript = "@phrases off\n[" + Utf8(std::u32string(1, c.c)) + "]\n";
    const PackResult result = PackManuscript(manuscript, "f.txt");
    const std::string code = std::to_string(static_cast<unsigned>(c.c));
    ASSERT_TRUE(result.ok()) << code << " " << result.errors.front();
    EXPECT_EQ(result.lines[0], std::string("[") + c.bytes + "]") << code;
    EXPECT_EQ(result.stats.folded, 1) << code;
    EXPECT_FALSE(PackManuscript(manuscript, "f.txt", strict).ok()) << code;
  }
  // f with hook is a glyph of the code page; eth, thorn, esh and a superscript are no form of
  // a base letter.
  EXPECT_EQ(Pack("@phrases off\n" + Utf8(U"\u0192")).lines[0], "\x9F");
  // The last one, fullwidth A, is refused too although Unicode gives it a compatibility
  // decomposition to A. Having such a decomposition is therefore not enough to be folded.
  for (const char32_t c : {U'\u00F0', U'\u00FE', U'\u0283', U'\u1D43', U'\uFF21'})
    EXPECT_FALSE(PackManuscript("[" + Utf8(std::u32string(1, c)) + "]\n", "f.txt").ok())
        << static_cast<unsigned>(c);
}

// A letter the code page has stays its own byte, however it is written: no fold.
TEST(PackImage, LettersOfTheCodePageComposeWithoutFolding) {
  PackOptions strict;
  strict.strict = true;
  // The strict round is the real proof: it would refuse a fold, so its success shows that joining
  // a letter and its mark is not treated as one.
  for (const PackOptions& options : {PackOptions{}, strict}) {
    const PackResult result =
        Pack("@phrases off\n" + Utf8(U"\u00E9 e\u0301 Gabri\u00EBl Gabrie\u0308l A\u030A \u00C5"),
             options);
    EXPECT_EQ(result.lines[0], "\x82 \x82 Gabri\x89l Gabri\x89l \x8F \x8F");
    EXPECT_EQ(result.stats.folded, 0);
  }
}

TEST(PackImage, StrictFoldsNothingButKeepsTableCharacters) {
  PackOptions strict;
  strict.strict = true;
  PackResult result = Pack("@phrases off\n\xC3\xA9\xE2\x80\xA2\n", strict);
  // Under strict the bullet keeps its own glyph, byte 7. Without strict it is folded to 0xF9, as
  // the list of foldings expects.
  EXPECT_EQ(result.lines[0], "\x82\x07");
}

TEST(PackImage, ReadsOtherEncodings) {
  PackOptions options;
  options.encoding = SourceEncoding::kCp1252;
  EXPECT_EQ(Pack("@phrases off\ncaf\xE9 \x93q\x94\r\n", options).lines[0], "caf\x82 \"q\"");
  // In Windows-1252 these five bytes are S, Z and Y letters with diacritics that the code page
  // lacks, so they are decoded first and then folded like text from any other encoding.
  EXPECT_EQ(Pack("@phrases off\n\x8A\x9A\x8E\x9E\x9F\n", options).lines[0], "SsZzY");
  options.encoding = SourceEncoding::kLatin1;
  EXPECT_EQ(Pack("@phrases off\ncaf\xE9\r", options).lines[0], "caf\x82");
  options.encoding = SourceEncoding::kCp437;
  PackResult cp437 = Pack("@phrases off\n\x82\x07\xC9~\n", options);
  // Source bytes that are already code page 437 pass through unchanged, byte 7 included.
  EXPECT_EQ(cp437.lines[0], "\x82\x07\xC9~");
  EXPECT_EQ(cp437.stats.folded, 0);
  // Byte 3 is what <u> turns into in a stored line, and it is refused as a character of the
  // source.
  EXPECT_FALSE(PackManuscript("\x03\n", "x", options).ok());
}

// UTF-16 with a byte order mark is read as text without an option; without one, the option
// names its byte order. A lone surrogate or an odd last byte is an error of its line.
TEST(PackImage, ReadsUtf16) {
  // The length is given because the text is full of zero bytes, at the first of which a plain
  // literal would end: 2 bytes of mark, 26 for the directive line, 12 for the next line with its
  // CR and LF, and 2 for "x".
  const std::string le(
      "\xFF\xFE@\0p\0h\0r\0a\0s\0e\0s\0 \0o\0f\0f\0\n\0c\0a\0f\0\xE9\0"
      "\r\0\n\0x\0",
      42);
  std::string be;
  // Swapping each pair of bytes also turns the mark FF FE into FE FF, so the big-endian text
  // announces its own order.
  for (size_t i = 0; i < le.size(); i += 2) be += std::string{le[i + 1], le[i]};
  EXPECT_EQ(Pack(le).lines, (std::vector<std::string>{"caf\x82", "x"}));
  EXPECT_EQ(Pack(be).lines, (std::vector<std::string>{"caf\x82", "x"}));
  // A surrogate pair is one character (U+1F600, which has no form).
  const PackResult smiley = PackManuscript(le + std::string("\n\0\x3D\xD8\x00\xDE", 6), "f.txt");
  ASSERT_FALSE(smiley.ok());
  EXPECT_EQ(smiley.errors[0].rfind("f.txt:4: U+1F600", 0), 0u) << smiley.errors[0];
  PackOptions options;
  options.encoding = SourceEncoding::kUtf16Le;
  // Drops the mark and keeps 34 bytes: 26 for the directive line and 8 for the four letters.
  // Without the mark, the byte order comes from the option.
  EXPECT_EQ(Pack(le.substr(2, 34), options).lines, (std::vector<std::string>{"caf\x82"}));
  options.encoding = SourceEncoding::kUtf16Be;
  EXPECT_EQ(Pack(be.substr(2, 34), options).lines, (std::vector<std::string>{"caf\x82"}));
  // The third text has no mark and no option, so its bytes are read one by one and the zero after
  // "a" is a NUL at column 2. Its two NULs make one error with a count, placed at the first.
  const struct {
    std::string bytes;
    const char* error;
  } faults[] = {
      {std::string("\xFF\xFE"
                   "a\0\n\0\x3D\xD8"
                   "x\0",
                   10),
       "f.txt:2: not valid UTF-16 (a lone surrogate U+D83D at column 1)"},
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "f.txt:1: the file ends in the middle of a UTF-16 character"},
      {std::string("a\0b\0", 4),
       "f.txt:1: the control character U+0000 NULL at column 2 cannot stand in the text; a UTF-16 "
       "file without a byte order mark needs --encoding utf-16le or utf-16be (2 times; first "
       "here)"},
  };
  for (const auto& fault : faults) {
    const PackResult result = PackManuscript(fault.bytes, "f.txt");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errors[0], fault.error);
  }
}

TEST(PackImage, LineEndsAndByteOrderMark) {
  PackResult result = Pack("\xEF\xBB\xBF@phrases off\none\r\ntwo\rthree\n\nlast");
  // CR LF ends one line and not two, a CR or LF alone ends one as well, and the last line counts
  // without a line end. The mark is removed first, or the directive would not stand at the start
  // of its line.
  EXPECT_EQ(result.lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));
}

TEST(PackImage, LiteralLinesInAPhraseCodedVolume) {
  PackResult result = Pack("the caf\xC3\xA9\n\xE2\x98\xBA the\nthe \xC2\xA3 price\n");
  // The letter's byte 0x82 lies in the range of phrase codes and would be expanded when read. A
  // leading byte 1 marks the whole line as literal, so "the" is stored uncoded too.
  EXPECT_EQ(StoredLine(result, 1), "\x01the caf\x82");
  // The first byte 1 is the mark of a literal line and the second is the smiley itself.
  EXPECT_EQ(StoredLine(result, 2), "\x01\x01 the");
  // The pound sign is the phrase that stands for itself: the line is coded, not literal.
  EXPECT_NE(StoredLine(result, 3)[0], '\x01');
  EXPECT_NE(StoredLine(result, 3).find('\x9C'), std::string::npos);
}

TEST(PackCommand, StatsHelpVersionAndUsage) {
  testing::TempFolder folder;
  std::string manuscript = folder.Write("b.txt", "@section S\nthe\n~x\n");
  testing::CommandRun stats = testing::RunPack({"--stats", manuscript});
  EXPECT_EQ(stats.exitCode, 0);
  // Seven text bytes are "the" and "~x" with a CR each, 4 + 3; the directive line is not counted.
  EXPECT_NE(stats.out.find("lines: 2\nsections: 1\nblocks: 1\nfolded: 0\nhidden marks: 1\n"
                           "text bytes: 7\npacked bytes: "),
            std::string::npos)
      << stats.out;
  EXPECT_NE(stats.out.find("\nratio: 0."), std::string::npos);
  // With --stats and no -o the command reports and writes nothing, so the manuscript is still
  // alone in the folder.
  EXPECT_TRUE(folder.Names() == std::vector<std::string>{"b.txt"});

  EXPECT_EQ(testing::RunPack({manuscript, "-o", folder.File("b.img")}).exitCode, 0);
  EXPECT_EQ(testing::TempFolder::Read(folder.File("b.img")).size(), kSize + kTextBlockSize);

  EXPECT_EQ(testing::RunPack({"--help"}).exitCode, 0);
  EXPECT_NE(testing::RunPack({"--version"}).out.find("reader-pack "), std::string::npos);
  // Exit code 2 covers no arguments at all, a manuscript with neither -o nor --stats, an unknown
  // option, -o without a name, an unknown encoding and two manuscripts at once.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {manuscript},
                                             {"--bogus", manuscript, "-o", "x"},
                                             {manuscript, "-o"},
                                             {"--encoding", "ebcdic", "--stats", manuscript},
                                             {"a.txt", "b.txt", "--stats"}})
    EXPECT_EQ(testing::RunPack(args).exitCode, 2) << args.size();
}

}  // namespace
}  // namespace reader
