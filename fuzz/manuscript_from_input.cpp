#include "fuzz/manuscript_from_input.h"

#include <string_view>

namespace reader::fuzz {

namespace {

struct Piece {
  std::string_view utf8;
  std::string_view cp437;
};

// Characters with their packed bytes: plain ones, ones that fold, code page 437 letters.
constexpr Piece kCharacters[] = {
    {"a", "a"},         {"e", "e"},         {"t", "t"},         {"Q", "Q"},
    {"z", "z"},         {"7", "7"},         {".", "."},         {",", ","},
    {"'", "'"},         {"\"", "\""},       {"!", "!"},         {"-", "-"},
    {"(", "("},         {">", ">"},         {"{", "{"},         {"\u201C", "\""},
    {"\u201D", "\""},   {"\u2019", "'"},    {"\u2014", "--"},   {"\u2013", "-"},
    {"\u2026", "..."},  {"\u00E9", "\x82"}, {"\u00FC", "\x81"}, {"\u00A3", "\x9C"},
    {"\u00BD", "\xAB"}, {"\u00E7", "\x87"}, {"\u00C9", "\x90"}, {"\u00F1", "\xA4"},
    {"\u0153", "oe"},   {"\u00A0", "\xFF"},
};

constexpr std::string_view kOpenTags[] = {"<b>", "<i>", "<u>"};
constexpr std::string_view kCloseTags[] = {"</b>", "</i>", "</u>"};
constexpr char kOpenCodes[] = {6, 16, 3};
constexpr char kCloseCodes[] = {5, 17, 4};

void Add(KnownManuscript& m, std::string& line, std::string_view utf8, std::string_view cp437) {
  m.text += utf8;
  line += cp437;
}

// One word of 1..max characters.
void Word(FuzzInput& in, KnownManuscript& m, std::string& line, int max) {
  for (int n = 1 + in.Below(max); n > 0; --n) {
    const Piece& p = kCharacters[in.Below(static_cast<int>(std::size(kCharacters)))];
    Add(m, line, p.utf8, p.cp437);
  }
}

// Columns of the decoded text: a tab 8, every other byte (markup codes included) 1.
int DecodedLength(const std::string& line) {
  int length = 0;
  for (char c : line) length += c == '\t' ? 8 : 1;
  return length;
}

void TextLine(FuzzInput& in, KnownManuscript& m, bool wrap, int margin, int maxWords = 0) {
  std::string line;
  if (in.Below(8) == 0) Add(m, line, "@@", "@");  // a text line that begins with "@"
  const int words = maxWords ? in.Byte() * maxWords / 256 : in.Below(wrap ? 40 : 12);
  bool open[3] = {false, false, false};
  for (int w = 0; w < words; ++w) {
    // Unwrapped lines stay within 255 characters with the margin (a word adds at most 70).
    if (!wrap && DecodedLength(line) + margin > 170) break;
    if (w > 0) Add(m, line, " ", " ");
    bool tab = false;
    switch (in.Below(wrap ? 9 : 11)) {
      case 3:  // under @wrap: a tag standing between blanks, to go with the word after it
        if (!wrap || w == 0) break;
        [[fallthrough]];
      case 0: {  // a span opens or closes
        const int k = in.Below(3);
        if (open[k]) {
          Add(m, line, kCloseTags[k], std::string_view(&kCloseCodes[k], 1));
        } else {
          Add(m, line, kOpenTags[k], std::string_view(&kOpenCodes[k], 1));
        }
        open[k] = !open[k];
        if (wrap && w > 0 && in.Below(2)) Add(m, line, " ", " ");
        break;
      }
      case 1:  // a tag written literally, and a lone "<"
        Add(m, line, "<<i>", "<i>");
        Add(m, line, " <x ", " <x ");
        break;
      case 2:
        Add(m, line, "~", "~");
        break;
      case 8:
        Add(m, line, "\t", "\t");
        tab = true;
        break;
      default:
        break;
    }
    // Under @wrap no word is cut: at most 18 columns, or 8 for a tab before it and 12 after,
    // within the least @wrap of 20.
    Word(in, m, line, !wrap ? 20 : tab ? 4 : 6);
  }
  for (int k = 0; k < 3; ++k) {
    if (open[k]) Add(m, line, kCloseTags[k], std::string_view(&kCloseCodes[k], 1));
  }
  m.text += '\n';
  m.lines.push_back(line);
}

std::string Header(FuzzInput& in, bool phrases) {
  return std::string(in.Below(2) ? "\xEF\xBB\xBF" : "") + "@title Limits\n@phrases " +
         (phrases ? "on" : "off") + "\n";
}

// A short line: one word of known characters (at most 18 bytes).
void ShortLine(FuzzInput& in, KnownManuscript& m) {
  std::string line;
  Word(in, m, line, 6);
  m.text += '\n';
  m.lines.push_back(line);
}

void LinesAtTheLimit(FuzzInput& in, KnownManuscript& m) {
  m.text = Header(in, in.Below(2));
  const bool over = in.Below(2);
  const int count = over ? 16801 + in.Below(3) : 16800 - in.Below(4);
  for (int n = 0; n < count; ++n) ShortLine(in, m);
  if (over) m.error = "more than 16800 lines";
}

void SectionsAtTheLimit(FuzzInput& in, KnownManuscript& m) {
  const bool menu = in.Below(2);
  const bool over = in.Below(2);
  m.text = Header(in, in.Below(2)) + "@menu " + (menu ? "on" : "off") + "\n";
  const int count = (menu ? 56 : 140) + (over ? 1 : 0);
  for (int n = 1; n <= count; ++n) {
    m.text += "@section Part " + std::to_string(n) + "\n";
    for (int k = in.Below(3); k >= 0; --k) ShortLine(in, m);
  }
  if (over) m.error = menu ? "give @menu off" : "more than 140 sections";
}

// Lines whose decoded length with the margin is 255 (tabs as 8, markup codes as 1), one of
// them 256 when past the limit.
void FullLines(FuzzInput& in, KnownManuscript& m) {
  const int margin = in.Below(81);
  m.text = Header(in, in.Below(2)) + "@margin " + std::to_string(margin) + "\n";
  const int lines = 1 + in.Below(30);
  const int longLine = in.Below(2) ? in.Below(lines) : -1;
  for (int n = 0; n < lines; ++n) {
    const int target = 255 - margin + (n == longLine ? 1 : 0);
    std::string line;
    while (true) {
      std::string piece, utf8;
      switch (in.Below(4)) {
        case 0:
          utf8 = piece = "\t";
          break;
        case 1:
          utf8 = "<b>x</b>";
          piece = "\x06x\x05";
          break;
        default: {
          KnownManuscript word;
          Word(in, word, piece, 6);
          utf8 = word.text;
          break;
        }
      }
      if (DecodedLength(line + piece) > target) break;
      line += piece;
      m.text += utf8;
    }
    const std::string fill(static_cast<size_t>(target - DecodedLength(line)), 'f');
    line += fill;
    m.text += fill + "\n";
    m.lines.push_back(line);
  }
  if (longLine >= 0) m.error = "at most 255 fit";
}

// Literal lines of one length whose lines with their CR fill a block to its last byte: the
// blocks are full, the next line starts the next block; one line past 7 full blocks is an error.
void FullBlocks(FuzzInput& in, KnownManuscript& m) {
  static constexpr int kLengths[] = {41, 62, 63, 83, 95, 111, 125, 127, 143, 167, 223, 251, 255};
  const int length = kLengths[in.Below(static_cast<int>(std::size(kLengths)))];
  const int perBlock = 64512 / (length + 1);
  const int blocks = 1 + in.Below(7);
  const bool extra = in.Below(2);
  m.text = Header(in, false);
  for (int n = 0; n < blocks * perBlock + (extra ? 1 : 0); ++n) {
    std::string line(static_cast<size_t>(length), 'a');
    for (size_t k = 0; k < 4; ++k) line[k] = static_cast<char>('a' + in.Below(26));
    m.text += line + "\n";
    m.lines.push_back(line);
  }
  if (blocks == 7 && extra) {
    m.error = "more than 7 blocks";
  } else {
    m.blocks = blocks + (extra ? 1 : 0);
  }
}

void LongParagraphs(FuzzInput& in, KnownManuscript& m) {
  m.wrap = 20 + in.Below(236);
  m.text = Header(in, in.Below(2)) + "@wrap " + std::to_string(m.wrap) + "\n";
  for (int n = 1 + in.Below(8); n > 0; --n) TextLine(in, m, true, 0, 1300);
}

}  // namespace

KnownManuscript LimitManuscriptFromInput(FuzzInput& in) {
  KnownManuscript m;
  switch (in.Below(5)) {
    case 0:
      LinesAtTheLimit(in, m);
      break;
    case 1:
      SectionsAtTheLimit(in, m);
      break;
    case 2:
      FullLines(in, m);
      break;
    case 3:
      FullBlocks(in, m);
      break;
    default:
      LongParagraphs(in, m);
      break;
  }
  return m;
}

KnownManuscript ManuscriptFromInput(FuzzInput& in, bool wrap) {
  KnownManuscript m;
  if (in.Below(2)) m.text += "\xEF\xBB\xBF";  // a byte-order mark
  m.text += "@title Fuzz\n@phrases " + std::string(in.Below(2) ? "on" : "off") + "\n";
  if (wrap) {
    m.wrap = 20 + in.Below(101);
    m.text += "@wrap " + std::to_string(m.wrap) + "\n";
  }
  const int margin = in.Below(2) ? in.Below(wrap ? 20 : 40) : 0;
  if (margin > 0 || in.Below(2)) m.text += "@margin " + std::to_string(margin) + "\n";
  const int lines = 1 + in.Below(60);
  int infos = 0, sections = 0;
  for (int n = 0; n < lines; ++n) {
    if (sections < 50 && in.Below(5) == 0) {
      ++sections;
      m.text += "@section Part " + std::to_string(n) + "\n";
    } else if (infos < 10 && in.Below(12) == 0) {
      m.text += "@info Line " + std::to_string(n) + "\n";
      ++infos;
    }
    TextLine(in, m, wrap, margin);
  }
  return m;
}

}  // namespace reader::fuzz
