#include "ui/help_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/console_attributes.h"
#include "ui/screen_layout.h"

namespace reader {

namespace {

constexpr KeyHelp kMoving[] = {
    {"Up, k, Ctrl-P", "a line back"},
    {"Down, j, Ctrl-N, Space", "a line on"},
    {"PgUp, b, Ctrl-B", "a page back"},
    {"PgDn, Ctrl-F", "a page on"},
    {"u, Ctrl-U", "half back"},
    {"d, Ctrl-D", "half on"},
    {"Home, g, <", "first page"},
    {"End, G, >", "last page"},
    {"Left, Right", "a column"},
    {"Tab, Shift-Tab", "8 columns"},
    {"M", "contents"},
};
constexpr KeyHelp kFinding[] = {
    {"F, /", "find text"},
    {"R, n", "find again"},
};
constexpr KeyHelp kOutput[] = {
    {"P", "print"},
    {"T", "send to file"},
};
constexpr KeyHelp kOther[] = {
    {"I", "information"},
    {"Alt-C", "next colours"},
    {"h, ?, F1", "these keys"},
    {"Esc", "quit, asking"},
    {"Q", "quit"},
};
constexpr KeyHelpGroup kGroups[] = {
    {"Moving", kMoving},
    {"Finding", kFinding},
    {"Output", kOutput},
    {"Other", kOther},
};

// The box: the frame on columns 2 and 79 of rows 3 and 22; the moving keys in the left half,
// the other groups under each other in the right half.
constexpr int kTop = 3;
constexpr int kBottom = 22;
constexpr int kLeftColumn = 5;
constexpr int kRightColumn = 43;
constexpr int kFirstRow = 5;
constexpr int kKeysWidth = 24;  // the text of --help

// The width of the keys in a column of the box: its longest keys and two blanks.
int KeysWidth(std::span<const KeyHelpGroup> groups) {
  size_t longest = 0;
  for (const KeyHelpGroup& group : groups) {
    for (const KeyHelp& key : group.keys) longest = std::max(longest, std::strlen(key.keys));
  }
  return static_cast<int>(longest) + 2;
}

std::string HelpLine(const KeyHelp& key, int width) {
  std::string line = key.keys;
  line.resize(static_cast<size_t>(width), ' ');
  return line + key.action;
}

// The groups as the box shows them for this volume: of the output keys only those the volume
// offers, and no output group where it offers neither.
std::vector<KeyHelpGroup> OfferedGroups(const ManuscriptHeader& header,
                                        std::vector<KeyHelp>& outputKeys) {
  if (header.offersPrinting()) outputKeys.push_back(kOutput[0]);
  if (header.offersSendToFile()) outputKeys.push_back(kOutput[1]);
  std::vector<KeyHelpGroup> groups;
  for (const KeyHelpGroup& group : kGroups) {
    if (group.keys.data() != kOutput) {
      groups.push_back(group);
    } else if (!outputKeys.empty()) {
      groups.push_back({group.name, outputKeys});
    }
  }
  return groups;
}

}  // namespace

std::span<const KeyHelpGroup> KeyHelpGroups() {
  return kGroups;
}

std::string KeyHelpText() {
  std::string text;
  for (const KeyHelpGroup& group : kGroups) {
    text += "  ";
    text += group.name;
    text += '\n';
    for (const KeyHelp& key : group.keys) text += "    " + HelpLine(key, kKeysWidth) + '\n';
  }
  return text;
}

void ShowHelpBox(Reader& r) {
  const bool colour = r.screen.IsColourAdapter();
  const int fore = colour ? 15 : 7;
  const int back = colour ? 1 : 0;
  r.screen.OpenPopup(1, kTop, 80, kBottom, fore, back, 1);
  std::vector<KeyHelp> outputKeys;
  const std::vector<KeyHelpGroup> offered = OfferedGroups(r.volume.header, outputKeys);
  const std::span<const KeyHelpGroup> groups = offered;
  int column = kLeftColumn;
  int width = KeysWidth(groups.first(1));
  int row = kFirstRow;
  for (const KeyHelpGroup& group : groups) {
    r.screen.WriteColoured(column, row, 14, back, group.name);
    ++row;
    for (const KeyHelp& key : group.keys) {
      r.screen.WriteColoured(column, row, fore, back, HelpLine(key, width));
      ++row;
    }
    // The moving keys fill the left half; the other groups follow in the right half.
    if (column == kLeftColumn) {
      column = kRightColumn;
      width = KeysWidth(groups.subspan(1));
      row = kFirstRow;
    } else {
      ++row;
    }
  }
  r.screen.WriteCentred(3, 78, kBottom - 1, fore, back, "Any key closes this list");
  {
    const KeepOnResize shown(r, {.left = 1, .right = 80, .top = kTop, .bottom = kBottom});
    r.input.ReadKeyCode();
  }
  r.screen.ClosePopup();
  UseTextAttr(r);
}

}  // namespace reader
