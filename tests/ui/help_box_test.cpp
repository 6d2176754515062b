/*
 * Checks the key help in the box and in the usage text, much of it against the table that
 * KeyHelpGroups() returns. The box tests script key presses on a TestReader's host, run the reader
 * until the script is used up, and then read the screen, where the box is still up if no closing
 * key was scripted. The usage test needs no reader and searches the string from UsageText.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/keys.h"
#include "tests/support/test_reader.h"
#include "tests/support/volume_builder.h"
#include "ui/help_box.h"

namespace reader::test {
namespace {

std::vector<std::string> Screen(TestReader& t) {
  std::vector<std::string> rows;
  for (int row = 1; row <= t.state().screenRows; ++row) rows.push_back(t.Row(row));
  return rows;
}

// Rows are searched one at a time, so a text broken over two rows is not found.
bool Shows(TestReader& t, const std::string& text) {
  for (const std::string& row : Screen(t)) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(HelpBoxTest, HQuestionMarkAndF1OpenItAndAnyKeyClosesIt) {
  const struct {
    const char* name;
    uint8_t code;
    bool extended;
  } openers[] = {{"h", 'h', false}, {"H", 'H', false}, {"?", '?', false}, {"F1", key::kF1, true}};
  for (const auto& opener : openers) {
    TestReader t(NumberedLines(496));
    std::vector<std::vector<std::string>> screens;
    // The hook runs at each wait for a key. Two scripted keys give three waits: the plain screen,
    // the box, and the screen after it closes, when the script is empty.
    t.host.OnKeyWait([&] { screens.push_back(Screen(t)); });
    if (opener.extended) {
      t.host.Extended(opener.code);
    } else {
      t.host.Key(opener.code);
    }
    t.host.Extended(key::kPgDn);  // closes the box; moves nothing
    t.Run();
    ASSERT_EQ(screens.size(), 3u) << opener.name;
    const std::vector<std::string>& box = screens[1];
    // The frame as the information box draws it, on rows 3 and 22.
    EXPECT_EQ(static_cast<uint8_t>(box[2][1]), 218) << opener.name;
    // Row 22, column 79, counted from 0. Where char is signed, 217 would compare as -39 without
    // the cast.
    EXPECT_EQ(static_cast<uint8_t>(box[21][78]), 217) << opener.name;
    EXPECT_EQ(t.state().topLine, 1) << opener.name;
    EXPECT_EQ(screens[2], screens[0]) << opener.name;  // the screen came back
  }
}

TEST(HelpBoxTest, ListsEveryKeyInItsGroupInTheBoxColours) {
  TestReader t(NumberedLines(496));
  t.host.Key('?');
  t.Run();
  for (const KeyHelpGroup& group : KeyHelpGroups()) {
    EXPECT_TRUE(Shows(t, group.name)) << group.name;
    for (const KeyHelp& key : group.keys) {
      EXPECT_TRUE(Shows(t, key.keys)) << key.keys;
      EXPECT_TRUE(Shows(t, key.action)) << key.action;
    }
  }
  EXPECT_TRUE(Shows(t, "Any key closes this list"));
  EXPECT_TRUE(t.AttrRun(1, 80, 10, 0x1F));
  EXPECT_EQ(t.Row(2).substr(0, 6), "Line 1");  // the box leaves row 2 and the bars alone
  EXPECT_EQ(t.Row(23).substr(0, 7), "Line 22");
}

TEST(HelpBoxTest, ListsOnlyTheOutputKeysTheVolumeOffers) {
  const struct {
    const char* output;
    bool print, file;
  } cases[] = {
      {"both", true, true}, {"print", true, false}, {"file", false, true}, {"none", false, false}};
  for (const auto& c : cases) {
    TestReader t(std::string("@output ") + c.output + "\n" + NumberedLines(100));
    t.host.Key('?');
    t.Run();
    // The bottom bar writes its command as <P>rint, which does not contain "print", so the bar
    // cannot satisfy this search.
    EXPECT_EQ(Shows(t, "print"), c.print) << c.output;
    EXPECT_EQ(Shows(t, "send to file"), c.file) << c.output;
    // The heading goes when its group is empty, as with "none".
    EXPECT_EQ(Shows(t, "Output"), c.print || c.file) << c.output;
    EXPECT_TRUE(Shows(t, "quit, asking")) << c.output;  // the groups after it still shown
  }
}

TEST(HelpBoxTest, TheGroupsAreMovingFindingOutputOther) {
  std::vector<std::string> names;
  for (const KeyHelpGroup& group : KeyHelpGroups()) names.emplace_back(group.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Moving", "Finding", "Output", "Other"}));
}

TEST(HelpBoxTest, HelpOptionListsTheSameKeysAfterTheOptions) {
  const std::string usage = UsageText("novella");
  const size_t options = usage.find("--version");
  ASSERT_NE(options, std::string::npos);
  for (const KeyHelpGroup& group : KeyHelpGroups()) {
    EXPECT_GT(usage.find(group.name), options) << group.name;
    for (const KeyHelp& key : group.keys) {
      // The four leading spaces keep a short key text from matching inside a word. The action is
      // searched for from this position, so it must follow its keys.
      const size_t at = usage.find(std::string("    ") + key.keys, options);
      EXPECT_NE(at, std::string::npos) << key.keys;
      EXPECT_NE(usage.find(key.action, at), std::string::npos) << key.action;
    }
  }
}

}  // namespace
}  // namespace reader::test
