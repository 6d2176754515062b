#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/script_keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

constexpr uint8_t kCtrlB = 2, kCtrlD = 4, kCtrlF = 6, kCtrlN = 14, kCtrlP = 16, kCtrlU = 21;

// Two sections (so that M opens the menu), both output commands and an information line.
std::string PagerManuscript() {
  return "@output both\n@info About\n@section One\n" + NumberedLines(100) + "@section Two\n" +
         NumberedLines(396, "More ");
}

TestReader::Options StartAt(uint32_t line) {
  TestReader::Options options;
  options.options.startLine = line;
  return options;
}

using Key = ScriptKey;

void Press(TestReader& t, const std::vector<Key>& keys) {
  test::Press(t.host, keys);
}

TEST(PagerKeysTest, EachMovesAsTheKeyItStandsFor) {
  // From line 45 of 496 on a 25-row screen: a page is 22 lines, half a window 11, End 474.
  const struct {
    const char* name;
    std::vector<Key> keys;
    int topLine;
  } cases[] = {
      {"g", {{'g'}}, 1},
      {"<", {{'<'}}, 1},
      {"G", {{'G'}}, 474},
      {">", {{'>'}}, 474},
      {"b", {{'b'}}, 23},
      {"Ctrl-B", {{kCtrlB}}, 23},
      {"Ctrl-F", {{kCtrlF}}, 67},
      {"j", {{'j'}}, 46},
      {"Ctrl-N", {{kCtrlN}}, 46},
      {"k", {{'k'}}, 44},
      {"Ctrl-P", {{kCtrlP}}, 44},
      {"d", {{'d'}}, 56},
      {"Ctrl-D", {{kCtrlD}}, 56},
      {"u", {{'u'}}, 34},
      {"Ctrl-U", {{kCtrlU}}, 34},
      {"u twice from 45, then 5 more: stops at 1", {{'u'}, {'u'}, {'u'}, {'u'}, {'u'}}, 1},
      {"d from End stays", {{'G'}, {'d'}}, 474},
      {"d near End stops there", {{'G'}, {'k'}, {'k'}, {'d'}}, 474},
      {"n without a search", {{'n'}}, 45},
      {"Space keeps its meaning", {{' '}}, 46},
  };
  for (const auto& c : cases) {
    TestReader t(NumberedLines(496), StartAt(45));
    Press(t, c.keys);
    t.Run();
    EXPECT_EQ(t.state().topLine, c.topLine) << c.name;
    EXPECT_EQ(t.state().topIndex, c.topLine - 1) << c.name;
  }
}

TEST(PagerKeysTest, SlashAndNFindAsFAndR) {
  const auto run = [](Key find, Key repeat) {
    TestReader t(NumberedLines(496), StartAt(45));
    std::vector<int> topLines;
    t.host.OnKeyWait([&] { topLines.push_back(t.state().topLine); });
    Press(t, {find, {'3'}, {'0'}, {key::kEnter}, {key::kEnter}, repeat});
    t.Run();
    // The waits: the command, two characters, Enter, the scope, the repeat, and after it.
    return std::vector<int>{topLines.at(5), topLines.at(6)};
  };
  const std::vector<int> expected = run({'F'}, {'R'});
  EXPECT_NE(expected[0], 45);
  EXPECT_NE(expected[1], expected[0]);
  EXPECT_EQ(run({'/'}, {'n'}), expected);
}

TEST(PagerKeysTest, HalfAWindowFollowsTheHeight) {
  TestReader t(NumberedLines(496), StartAt(45).WithRows(50));
  t.host.Key('d');
  t.Run();
  EXPECT_EQ(t.state().topLine, 69);  // 48 text rows
}

TEST(PagerKeysTest, TheBottomBarIsUnchanged) {
  TestReader t(NumberedLines(496), StartAt(45));
  t.Run();
  EXPECT_EQ(t.Row(25).substr(14),
            "\x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ");
}

// Every key of less, and the help keys, in each state where the reader waits for something
// other than a command key: none of them moves the window, and where the state does not take
// the key as its own answer or text, the screen stays as it was.
TEST(PagerKeysTest, DoNothingInsideAPromptTheMenuOrABox) {
  const std::vector<Key> pagerKeys = {
      {'/'},    {'n'},
      {'N'},    {'g'},
      {'<'},    {'G'},
      {'>'},    {'b'},
      {'B'},    {kCtrlB},
      {kCtrlF}, {'j'},
      {'J'},    {kCtrlN},
      {'k'},    {'K'},
      {kCtrlP}, {'d'},
      {'D'},    {kCtrlD},
      {'u'},    {'U'},
      {kCtrlU}, {'h'},
      {'?'},    {key::kF1, true},
  };
  const struct {
    const char* name;
    std::vector<Key> opening;
    const char* ownKeys;  // keys the state takes as its answer or text (upper-cased letters)
    bool printerReady = true;
  } states[] = {
      {"Quit prompt", {{key::kEsc}}, "N"},
      {"find field", {{'F'}}, "*"},
      {"scope question", {{'F'}, {'z'}, {'z'}, {key::kEnter}}, "G"},
      {"output range question", {{'T'}}, "C"},
      {"file name field", {{'T'}, {key::kEnter}}, "*"},
      {"printer kind question", {{'P'}}, "H"},
      {"page length field", {{'P'}, {key::kEnter}, {key::kEnter}}, "*"},
      {"pause question", {{'P'}, {key::kEnter}, {key::kEnter}, {key::kEnter}}, "N"},
      {"printer message", {{'P'}}, "", false},
      {"contents menu", {{'M'}}, "*"},
      {"information box", {{'I'}}, "*"},
      {"help box", {{'h'}}, "*"},
  };
  for (const auto& state : states) {
    for (const Key& k : pagerKeys) {
      const std::string name = std::string(state.name) + ", key " + std::to_string(k.code) +
                               (k.extended ? " (extended)" : "");
      TestReader t(PagerManuscript(), StartAt(45));
      t.host.setPrinterReady(state.printerReady);
      std::vector<std::vector<std::string>> screens;
      t.host.OnKeyWait([&] {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(t.Row(row));
        screens.push_back(rows);
      });
      Press(t, state.opening);
      Press(t, {k});
      t.Run();
      EXPECT_EQ(t.state().topLine, 45) << name;
      const std::string own = state.ownKeys;
      const char upper = static_cast<char>(k.code >= 'a' && k.code <= 'z' ? k.code - 32 : k.code);
      if (own == "*" || (!k.extended && own.find(upper) != std::string::npos)) continue;
      ASSERT_GE(screens.size(), 2u) << name;
      EXPECT_EQ(screens[screens.size() - 2], screens.back()) << name;
    }
  }
}

}  // namespace
}  // namespace reader::test
