/*
 * Checks the reader's search against a search made here in the manuscript file. FindFirst reads
 * the file, drops command lines and tags, and gives the line and column of the first hit. The test
 * skips when that place cannot be compared with the screen cell by cell. Otherwise it drives the
 * reader through its search prompts in a tmux pane, waiting for each prompt before the next key,
 * and then compares the text and background of the cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_pane.h"

namespace reader::e2e {
namespace {

constexpr int kAnsiCyan = 6;  // PC colour 3, the background of findAttr on colour screens
const char* const kWord = "darcy";

// Folds ASCII letters alone, whatever the locale: d (0x64) becomes D (0x44), and bytes of other
// characters stay as they are.
char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), Fold);
  return text;
}

std::string StripTags(std::string line) {
  for (const char* tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"}) {
    // Searches again from the start after each erase until the tag is gone, so "<b>Mr.</b> Darcy"
    // becomes "Mr. Darcy".
    for (size_t at; (at = line.find(tag)) != std::string::npos;) line.erase(at, strlen(tag));
  }
  return line;
}

// Where the first line of the volume that holds `word` (a to z folded) stands: its number, the
// 1-based position of the word in the line's text, and whether the volume has a margin.
struct FirstHit {
  // Stays 0 when no line holds the word or the manuscript cannot be opened.
  int line = 0;
  size_t position = 0;
  std::string text;
  bool margin = false;
};

FirstHit FindFirst(const std::string& manuscript, const std::string& word) {
  FirstHit hit;
  std::ifstream in(manuscript);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    // getline cuts at the line feed, so the carriage return of a CRLF file is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("@margin")) hit.margin = true;
    // A line with one leading @ is a command and takes no line number. A doubled @ stands for a
    // text line that begins with @, so one is erased and the line counts.
    if (line.starts_with("@") && !line.starts_with("@@")) continue;
    if (line.starts_with("@@")) line.erase(0, 1);
    ++n;
    const std::string text = StripTags(line);
    // The tags are already gone, so the position matches the screen column: in "<b>Mr. Darcy</b>"
    // the word is at index 4, position 5.
    const size_t at = Folded(text).find(Folded(word));
    if (at != std::string::npos) {
      hit.line = n;
      hit.position = at + 1;
      hit.text = text;
      return hit;
    }
  }
  return hit;
}

bool Shows(const std::vector<PaneRow>& rows, const std::string& text) {
  return std::any_of(rows.begin(), rows.end(), [&](const PaneRow& row) {
    return row.Text().find(text) != std::string::npos;
  });
}

TEST(SearchE2E, FindsAWordOfALaterSectionAndMarksItOnRowTwelve) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  const FirstHit hit = FindFirst(READER_E2E_MANUSCRIPT, kWord);
  if (hit.line <= 11 || hit.margin) GTEST_SKIP() << "the default volume does not suit the test";
  const std::string before = hit.text.substr(0, hit.position - 1);
  // The tilde lies within the printable range, so it is looked for separately. With printable
  // ASCII, one byte is one cell.
  if (before.find_first_of("\t~") != std::string::npos ||
      !std::all_of(hit.text.begin(), hit.text.end(), [](char c) { return c >= ' ' && c <= '~'; }))
    GTEST_SKIP() << "the hit line is not plain text";

  TmuxPane pane(25, ShellQuote(READER_E2E_BINARY) +
                        "; echo $? > code.tmp; mv code.tmp code.txt; exec sleep 600");
  std::vector<PaneRow> rows;
  // The default volume opens on its contents menu; Esc leaves it for the first page.
  ASSERT_TRUE(pane.WaitFor(
      [](const auto& r) { return Shows(r, "<Q>uit") || Shows(r, "Use arrow"); }, rows));
  if (Shows(rows, "Use arrow")) {
    pane.SendKeys("Escape");
    ASSERT_TRUE(pane.WaitFor(
        [](const auto& r) { return !Shows(r, "Use arrow") && Shows(r, "<Q>uit"); }, rows));
  }

  pane.SendKeys("f");
  ASSERT_TRUE(pane.WaitFor([](const auto& r) { return Shows(r, "Text to find: "); }, rows));
  pane.SendKeys(std::string("-l ") + kWord);
  pane.SendKeys("Enter");
  ASSERT_TRUE(
      pane.WaitFor([](const auto& r) { return Shows(r, "<G>lobal or <L>ocal search? G"); }, rows))
      << rows[24].Text();
  pane.SendKeys("Enter");
  // The first 40 characters are enough to recognise the line on row 12.
  const std::string lineStart = hit.text.substr(0, std::min<size_t>(hit.text.size(), 40));
  ASSERT_TRUE(pane.WaitFor(
      [&](const auto& r) { return r[11].Text(1, static_cast<int>(lineStart.size())) == lineStart; },
      rows))
      << rows[11].Text();
  EXPECT_NE(rows[24].Text().find("<Q>uit"), std::string::npos);

  // The found characters, and only they, stand on the cyan background.
  const int first = static_cast<int>(hit.position);
  // Both ends are inclusive: a word of five letters at position 5 covers columns 5 to 9.
  const int last = first + static_cast<int>(strlen(kWord)) - 1;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool marked = rows[row - 1].cells[col - 1].bg == kAnsiCyan;
      EXPECT_EQ(marked, row == 12 && col >= first && col <= last)
          << "row " << row << ", column " << col;
    }
  }
  // The volume may write the word with a capital, so both sides are folded.
  EXPECT_EQ(Folded(rows[11].Text(first, last - first + 1)), Folded(kWord));

  pane.SendKeys("q");
  ASSERT_TRUE(pane.WaitForFile("code.txt"));
  EXPECT_EQ(pane.ReadFile("code.txt"), "0\n");
}

}  // namespace
}  // namespace reader::e2e
