/*
 * Runs the real program in a tmux pane and follows its contents menu and info box on the screen.
 * What should appear is read from the same manuscript the program was built on, so the tests adapt
 * to its sections and info lines, and are skipped when there are fewer than two sections. Each
 * step sends keys and then waits for a screen that proves they took effect, since the program runs
 * on its own; the last step waits for the exit code in a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"

namespace reader::e2e {
namespace {

// What the test needs to know of the default volume's manuscript.
struct Section {
  std::string entry;
  std::string firstLine;  // the section's first text line, markup tags removed
};
struct ManuscriptFacts {
  std::vector<Section> sections;
  std::vector<std::string> infoLines;
};

std::string StripTags(std::string line) {
  for (const char* tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"}) {
    // The search starts over after each removal, so every occurrence goes: "<b>One</b> <b>two</b>"
    // becomes "One two".
    for (size_t at; (at = line.find(tag)) != std::string::npos;) line.erase(at, strlen(tag));
  }
  return line;
}

// The value of a directive line: what follows the name, without the blanks around it.
std::string ValueOf(const std::string& line, size_t nameLength) {
  const size_t first = line.find_first_not_of(" \t", nameLength);
  if (first == std::string::npos) return "";
  // For "@info  Hello " and a name length of 5, the first character is at 7 and the last at 11,
  // which gives 5 characters.
  return line.substr(first, line.find_last_not_of(" \t") + 1 - first);
}

// A file that cannot be opened gives no sections, and SetUp then skips the tests.
ManuscriptFacts ReadManuscript(const std::string& path) {
  ManuscriptFacts facts;
  std::ifstream in(path);
  bool wantFirstLine = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("@section")) {
      facts.sections.push_back({ValueOf(line, 8), ""});
      wantFirstLine = true;
    } else if (line.starts_with("@info")) {
      facts.infoLines.push_back(ValueOf(line, 5));
    } else if (!line.starts_with("@") || line.starts_with("@@")) {
      // The flag is set only once a section exists, so back() is never called on an empty list,
      // even with text before the first @section. An empty text line also uses it up.
      if (wantFirstLine) facts.sections.back().firstLine = StripTags(line);
      wantFirstLine = false;
    }
  }
  return facts;
}

// Only a to z change; bytes outside ASCII stay as they are.
char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

bool StartsWithFolded(const std::string& text, const std::string& prefix) {
  // Keeps the index below within the text; an empty prefix matches everything.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  }
  return true;
}

// The letters to type for section k: its start of letters, digits and blanks (at most 20), when
// no earlier entry starts with them, so that typing them selects entry k.
std::string TypeAheadFor(const ManuscriptFacts& facts, size_t k) {
  const std::string& entry = facts.sections[k].entry;
  std::string typed;
  for (char c : entry) {
    // The cast is needed because isalnum is undefined for negative values, which a byte above 127
    // may have as a char.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') break;
    if (typed.size() == 20) break;
    typed += c;
  }
  if (typed.empty()) return "";
  for (size_t j = 0; j < k; ++j) {
    // With "Part 10" listed before "Part 1", typing "Part 1" would stop at the former, so the
    // later entry yields an empty string.
    if (StartsWithFolded(facts.sections[j].entry, typed)) return "";
  }
  return typed;
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool Shows(const std::vector<PaneRow>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(), [&](const PaneRow& row) {
    return row.Text().find(text) != std::string::npos;
  });
}

const std::string kMenuPrompt = "Use arrow keys or type letters: ";

class ContentsMenuE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    facts = ReadManuscript(READER_E2E_MANUSCRIPT);
    if (facts.sections.size() < 2) GTEST_SKIP() << "the default volume has no contents menu";
  }
  static std::string Script() {
    // The code is written under another name and then moved, so code.txt never appears half
    // written. The sleep keeps the pane alive after the program ends.
    return ShellQuote(READER_E2E_BINARY) +
           "; echo $? > code.tmp; mv code.tmp code.txt; exec sleep 600";
  }
  ManuscriptFacts facts;
};

TEST_F(ContentsMenuE2E, OpensOnItsMenuAndTypedLettersJumpToTheSection) {
  size_t target = facts.sections.size();
  std::string typed;
  // Goes from the last section back to the second: with four sections k is 3, 2, 1 and never 0.
  // The loop stops at the first that can be typed, which leaves target on it.
  for (size_t k = facts.sections.size(); k-- > 1 && typed.empty();) {
    typed = TypeAheadFor(facts, k);
    target = k;
  }
  ASSERT_FALSE(typed.empty()) << "no entry can be chosen by typing";
  const Section& section = facts.sections[target];

  TmuxPane pane(25, Script());
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor([](const auto& r) { return Shows(r, kMenuPrompt); }, rows))
      << rows.back().Text();
  EXPECT_EQ(rows[0].Text(1, 1), "\u250c");  // the frame's top-left corner
  for (const Section& s : facts.sections) EXPECT_TRUE(Shows(rows, s.entry)) << s.entry;

  // With -l tmux sends the text literally instead of looking for key names in it.
  pane.SendKeys("-l " + ShellQuote(typed));
  // Enter is sent only after the letters show behind the prompt, which proves they were taken.
  ASSERT_TRUE(pane.WaitFor([&](const auto& r) { return Shows(r, kMenuPrompt + typed); }, rows))
      << rows[23].Text();
  pane.SendKeys("Enter");
  ASSERT_TRUE(pane.WaitFor(
      [&](const auto& r) {
        return !Shows(r, kMenuPrompt) &&
               r[0].Text().find("\u00a7-" + section.entry) != std::string::npos;
      },
      rows))
      << rows[0].Text();
  EXPECT_NE(rows[24].Text().find("<Q>uit"), std::string::npos);
  // Lines with other bytes are left out, because there one byte need not be one screen column.
  const bool plain = std::all_of(section.firstLine.begin(), section.firstLine.end(),
                                 [](char c) { return c >= ' ' && c <= '~'; });
  // all_of is true for an empty line, hence the second test.
  if (plain && !section.firstLine.empty()) {
    EXPECT_EQ(rows[1].Text(1, static_cast<int>(section.firstLine.size())), section.firstLine);
  }

  pane.SendKeys("q");
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "0\n");
}

TEST_F(ContentsMenuE2E, InfoKeyShowsTheBoxAndAnyKeyClosesIt) {
  TmuxPane pane(25, Script());
  std::vector<PaneRow> rows;
  ASSERT_TRUE(pane.WaitFor([](const auto& r) { return Shows(r, kMenuPrompt); }, rows));
  pane.SendKeys("Escape");
  ASSERT_TRUE(pane.WaitFor(
      [](const auto& r) { return !Shows(r, kMenuPrompt) && Shows(r, "<Q>uit"); }, rows));
  // Taken after the menu has gone, as the screen that must return when the box closes.
  const std::vector<PaneRow> before = rows;

  pane.SendKeys("i");
  // Rows count from 0 here and columns from 1, so this is the corner in column 9 of screen row 6.
  ASSERT_TRUE(pane.WaitFor([](const auto& r) { return r[5].Text(9, 1) == "\u250c"; }, rows))
      << rows[5].Text();
  EXPECT_EQ(rows[5].Text(71, 1), "\u2510");
  EXPECT_EQ(rows[19].Text(9, 1), "\u2514");
  EXPECT_EQ(rows[19].Text(71, 1), "\u2518");
  for (const std::string& line : facts.infoLines) {
    // An empty string would be found in any row and prove nothing.
    if (!line.empty()) {
      EXPECT_TRUE(Shows(rows, line)) << line;
    }
  }

  pane.SendKeys("x");
  ASSERT_TRUE(pane.WaitFor([](const auto& r) { return r[5].Text(9, 1) != "\u250c"; }, rows));
  // Only the characters are compared, not the colours.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Text(), before[i].Text()) << i + 1;

  // The program still answers q, so the x closed the box without ending it.
  pane.SendKeys("q");
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "0\n");
}

}  // namespace
}  // namespace reader::e2e
