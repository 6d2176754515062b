#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"
#include "ui/colour_schemes.h"

namespace reader::test {
namespace {

std::string Volume(int storedScheme) {
  return "@scheme " + std::to_string(storedScheme) + "\n" + NumberedLines(60);
}

// The 19 schemes as the reader has always shown them (text, highlight, bar), written out here
// rather than read from the program's table, so that a wrong colour there shows.
struct Triple {
  uint8_t text, highlight, bar;
};
constexpr Triple kSchemes[19] = {
    {0x07, 0x0E, 0x70},  // light grey, yellow on black; black on light grey
    {0x07, 0x0C, 0x80},  // light grey, light red on black; black on dark grey (bright)
    {0x07, 0x0C, 0x40},  // light grey, light red on black; black on red
    {0x07, 0x0E, 0x80},  // light grey, yellow on black; black on dark grey (bright)
    {0x07, 0x0F, 0x1E},  // light grey, white on black; yellow on blue
    {0x0F, 0x0E, 0x4F},  // white, yellow on black; white on red
    {0x02, 0x03, 0x80},  // green, cyan on black; black on dark grey (bright)
    {0x0E, 0x0F, 0x1F},  // yellow, white on black; white on blue
    {0x03, 0x0F, 0x90},  // cyan, white on black; black on light blue (bright)
    {0x03, 0x0F, 0x30},  // cyan, white on black; black on cyan
    {0x1F, 0x1E, 0x90},  // white, yellow on blue; black on light blue (bright)
    {0x1F, 0x1E, 0x70},  // white, yellow on blue; black on light grey
    {0x1F, 0x1E, 0x30},  // white, yellow on blue; black on cyan
    {0x1E, 0x1F, 0x70},  // yellow, white on blue; black on light grey
    {0x1A, 0x1F, 0x90},  // light green, white on blue; black on light blue (bright)
    {0x9F, 0x9E, 0x70},  // white, yellow on light blue (bright); black on light grey
    {0x5E, 0x5F, 0x40},  // yellow, white on magenta; black on red
    {0x8F, 0x8E, 0x70},  // white, yellow on dark grey (bright); black on light grey
    {0x6E, 0x6F, 0x40},  // yellow, white on brown; black on red
};

void ExpectScheme(TestReader& t, int n, const std::string& context) {
  const Triple& scheme = kSchemes[n];
  EXPECT_EQ(t.state().textAttr, scheme.text) << context;
  EXPECT_EQ(t.state().highlightAttr, scheme.highlight) << context;
  EXPECT_EQ(t.state().barAttr, scheme.bar) << context;
  // The screen shows it: the bars and the text rows.
  EXPECT_TRUE(t.AttrRun(1, 80, 1, scheme.bar)) << context;
  EXPECT_TRUE(t.AttrRun(1, 80, t.state().screenRows, scheme.bar)) << context;
  EXPECT_TRUE(t.AttrRun(1, 80, 2, scheme.text)) << context;
}

TEST(ColourSchemeTest, TableRowsAndTheCapAt18) {
  TestReader t(Volume(0));
  for (int n = 0; n <= 18; ++n) {
    ApplyColourScheme(t.reader(), static_cast<uint8_t>(n));
    EXPECT_EQ(t.state().textAttr, kSchemes[n].text) << n;
    EXPECT_EQ(t.state().highlightAttr, kSchemes[n].highlight) << n;
    EXPECT_EQ(t.state().barAttr, kSchemes[n].bar) << n;
  }
  ApplyColourScheme(t.reader(), 200);
  EXPECT_EQ(t.state().textAttr, 0x6E);
  EXPECT_EQ(t.state().highlightAttr, 0x6F);
  EXPECT_EQ(t.state().barAttr, 0x40);
}

TEST(StartSchemeTest, CommandLineArgument) {
  // More than one argument counts as none: abc with x brings the stored scheme 4 and no error,
  // though abc alone is refused. 0000012 gives 1 and not 12, as if only its first six characters,
  // 000001, were read. $ marks a hexadecimal number.
  const struct {
    std::vector<std::string> args;
    int scheme;
  } cases[] = {
      {{}, 4},         {{"18"}, 18},      {{"0"}, 0},       {{"+7"}, 7},
      {{"$0C"}, 12},   {{"$c"}, 12},      {{"0000012"}, 1}, {{"   9"}, 9},
      {{"3", "4"}, 4}, {{"abc", "x"}, 4}, {{"5"}, 5},
  };
  for (const auto& c : cases) {
    const std::string context = c.args.empty() ? "no argument" : c.args[0];
    TestReader t(Volume(4), TestReader::Options{.args = c.args});
    const RunResult result = t.Run();
    EXPECT_TRUE(result.scriptExhausted) << context;
    ExpectScheme(t, c.scheme, context);
    EXPECT_EQ(t.header().schemeNumber(), 4) << context;
    EXPECT_EQ(t.host.standardOutput(), "") << context;
    // The prompt colour follows the stored scheme 4, not the argument.
    EXPECT_EQ(t.state().promptAttr, 0x0F) << context;
  }
}

TEST(StartSchemeTest, BadArgumentPrintsTheRangeAndEndsWithoutAScreen) {
  // 65554 is 18 above 65536: the whole value counts, not its low bits.
  for (const char* arg : {"19", "-1", "256", "abc", "65554", "", "1 ", "7x", "$", "+"}) {
    TestReader t(Volume(4), TestReader::Options{.args = {arg}});
    // A key is queued so that an untouched queue proves the program ended before it asked for one.
    t.host.Key('q');
    const RunResult result = t.Run();
    EXPECT_TRUE(result.ended) << arg;
    EXPECT_EQ(result.exitCode, 2) << arg;
    EXPECT_EQ(t.host.standardError(), "\nValid colours 0..18\n") << arg;
    EXPECT_EQ(t.host.standardOutput(), "") << arg;
    EXPECT_EQ(t.host.pendingKeys(), 1u) << arg;  // no key was read
    EXPECT_EQ(t.Row(t.state().screenRows).find("<Q>uit"), std::string::npos) << arg;
    // Mode 3 with 65536 counts is the usual timer setting of a PC, which has to be in force when
    // the program ends.
    EXPECT_EQ(t.host.pc().timerMode(), 3) << arg;
    EXPECT_EQ(t.host.pc().timerCount(), 65536u) << arg;
  }
}

// "+7" is a start line on the command line; after "--" it comes as the argument, a scheme.
TEST(StartSchemeTest, ASchemeWithAPlusSignIsTheScheme) {
  TestReader t(Volume(4), TestReader::Options{.args = {"+7"}});
  t.Run();
  ExpectScheme(t, 7, "+7");
}

// Someone who gives a text file to read keeps the usage error, with one line on where books
// come from.
TEST(StartSchemeTest, AnExistingFileAsTheArgumentAddsWhereBooksComeFrom) {
  const std::string hint =
      "this program shows the book built into it; to make a book of a text file, see "
      "reader-pack(1)\n";
  const struct {
    const char* arg;
    bool exists;
    std::string error;
  } cases[] = {
      {"book.txt", true, "\nValid colours 0..18\n" + hint},
      {"book.txt", false, "\nValid colours 0..18\n"},
      {"19", true, "\nValid colours 0..18\n" + hint},
  };
  for (const auto& c : cases) {
    TestReader t(Volume(4), TestReader::Options{.args = {c.arg}});
    if (c.exists) std::ofstream(t.host.scratch() / c.arg) << "Some text\n";
    const RunResult result = t.Run();
    EXPECT_TRUE(result.ended) << c.arg;
    EXPECT_EQ(result.exitCode, 2) << c.arg;
    EXPECT_EQ(t.host.standardError(), c.error) << c.arg;
  }
}

TEST(StartSchemeTest, MonochromeStartsOnSchemeZeroButTakesAnArgument) {
  TestReader stored(Volume(9), TestReader::Options{.adapter = Adapter::kMonochrome});
  stored.Run();
  EXPECT_EQ(stored.state().adapterClass, 1);
  ExpectScheme(stored, 0, "stored 9");
  EXPECT_EQ(stored.state().promptAttr, 0x0F);
  EXPECT_EQ(stored.state().findAttr, 0x70);

  TestReader argument(Volume(9),
                      TestReader::Options{.adapter = Adapter::kMonochrome, .args = {"5"}});
  argument.Run();
  ExpectScheme(argument, 5, "argument 5");
}

// Scheme 2 has 0x1F as its prompt colour on a colour adapter, so the 0x0F expected below comes
// from the monochrome class.
TEST(StartSchemeTest, AdapterClassAndColourAttributes) {
  const struct {
    Adapter adapter;
    uint8_t adapterClass;
    uint8_t findAttr;
  } cases[] = {{Adapter::kMonochrome, 1, 0x70},
               {Adapter::kCga, 2, 0x30},
               {Adapter::kEga, 3, 0x30},
               {Adapter::kVga, 3, 0x30}};
  for (const auto& c : cases) {
    TestReader t(Volume(2), TestReader::Options{.adapter = c.adapter});
    t.Run();
    EXPECT_EQ(t.state().adapterClass, c.adapterClass);
    EXPECT_EQ(t.state().findAttr, c.findAttr);
    EXPECT_EQ(t.state().promptAttr, c.adapterClass == 1 ? 0x0F : 0x1F);
  }
}

TEST(AltCTest, StepsTheStoredSchemeAndWrapsAfter18) {
  TestReader t(Volume(18));
  t.host.Extended(key::kAltC);
  t.Run();
  EXPECT_EQ(t.header().schemeNumber(), 0);
  ExpectScheme(t, 0, "after one press");
  EXPECT_EQ(t.state().promptAttr, 0x1F);
}

TEST(AltCTest, NineteenPressesComeBackToTheStart) {
  for (int presses = 0; presses <= 19; ++presses) {
    TestReader t(Volume(3));
    for (int i = 0; i < presses; ++i) t.host.Extended(key::kAltC);
    t.Run();
    // Modulo 19: 15 presses from 3 reach 18, 16 reach 0 and 19 are back at 3. Each count has a
    // reader of its own.
    const int scheme = (3 + presses) % 19;
    EXPECT_EQ(t.header().schemeNumber(), scheme) << presses;
    ExpectScheme(t, scheme, std::to_string(presses) + " presses");
    // Schemes 4 and 7, reached after 1 and 4 presses, have the prompt attribute 0x0F; the others
    // have 0x1F.
    EXPECT_EQ(t.state().promptAttr, scheme == 4 || scheme == 7 ? 0x0F : 0x1F) << presses;
  }
}

TEST(AltCTest, StartsFromTheStoredSchemeAfterACommandLineScheme) {
  TestReader t(Volume(2), TestReader::Options{.args = {"9"}});
  t.host.Extended(key::kAltC);
  t.Run();
  EXPECT_EQ(t.header().schemeNumber(), 3);
  ExpectScheme(t, 3, "stored 2, argument 9, Alt-C");
}

TEST(AltCTest, KeepsThePageAndWorksOnCgaButNotOnMonochrome) {
  TestReader cga(Volume(3), TestReader::Options{.adapter = Adapter::kCga});
  cga.host.Extended(key::kPgDn);
  cga.host.Extended(key::kAltC);
  cga.Run();
  EXPECT_EQ(cga.header().schemeNumber(), 4);
  // One page down moves 22 lines, from 1 to 23; Alt-C redraws the page without going back to the
  // top.
  EXPECT_EQ(cga.state().topLine, 23);
  EXPECT_EQ(cga.Text(1, 2, 7), "Line 23");
  ExpectScheme(cga, 4, "CGA");

  TestReader mono(Volume(3), TestReader::Options{.adapter = Adapter::kMonochrome});
  mono.host.Extended(key::kAltC);
  mono.Run();
  // Monochrome ignores the key: the stored number is not stepped and the colours stay on scheme 0.
  EXPECT_EQ(mono.header().schemeNumber(), 3);
  ExpectScheme(mono, 0, "monochrome");
}

}  // namespace
}  // namespace reader::test
