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

void TextLine(FuzzInput& in, KnownManuscript& m, bool wrap, int margin) {
  std::string line;
  if (in.Below(8) == 0) Add(m, line, "@@", "@");  // a text line that begins with "@"
  const int words = in.Below(wrap ? 40 : 12);
  bool open[3] = {false, false, false};
  for (int w = 0; w < words; ++w) {
    // Unwrapped lines stay within 255 characters with the margin (a word adds at most 70).
    if (!wrap && DecodedLength(line) + margin > 170) break;
    if (w > 0) Add(m, line, " ", " ");
    switch (in.Below(wrap ? 8 : 11)) {
      case 0: {  // a span opens or closes
        const int k = in.Below(3);
        if (open[k]) {
          Add(m, line, kCloseTags[k], std::string_view(&kCloseCodes[k], 1));
        } else {
          Add(m, line, kOpenTags[k], std::string_view(&kOpenCodes[k], 1));
        }
        open[k] = !open[k];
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
        break;
      default:
        break;
    }
    Word(in, m, line, wrap ? 6 : 20);  // under @wrap at most 18 bytes: no word is cut
  }
  for (int k = 0; k < 3; ++k) {
    if (open[k]) Add(m, line, kCloseTags[k], std::string_view(&kCloseCodes[k], 1));
  }
  m.text += '\n';
  m.lines.push_back(line);
}

}  // namespace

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
