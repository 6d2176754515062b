#include "packer/pack.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "manuscript/manuscript_header.h"
#include "manuscript/phrase_table.h"
#include "packer/char_mapping.h"
#include "packer/line_wrap.h"
#include "packer/source_text.h"

namespace reader {

namespace {

using namespace header_layout;

constexpr int kMaxLineLength = 255;
constexpr int kMaxErrors = 100;
constexpr int kMinWrap = 20;
constexpr int kMaxWrap = 255;
constexpr char kHiddenMark = '~';
constexpr char kLiteralMarker = 1;

struct Tag {
  std::u32string_view text;
  char code;
};
constexpr Tag kTags[] = {{U"<b>", 6},   {U"</b>", 5}, {U"<i>", 16},
                         {U"</i>", 17}, {U"<u>", 3},  {U"</u>", 4}};

const Tag* TagAt(const std::u32string& chars, size_t i) {
  for (const Tag& tag : kTags)
    if (std::u32string_view(chars).substr(i, tag.text.size()) == tag.text) return &tag;
  return nullptr;
}

// A text line of the volume, with the manuscript line it came from.
struct TextLine {
  int source;
  std::string bytes;
};

struct SectionMark {
  int source;  // line of the @section directive
  std::string entry;
  int firstLine;  // index into the text lines of the first line after it (0-based)
};

// One header directive that may be given only once.
struct Once {
  int line = 0;  // where it was given, 0 if not
};

class Packer {
 public:
  Packer(std::string_view fileName, const PackOptions& options)
      : fileName_(fileName),
        options_(options),
        mapper_(options.strict, options.encoding == SourceEncoding::kCp437) {}

  PackResult Run(std::string_view bytes);

 private:
  void Error(int line, const std::string& what) {
    if (static_cast<int>(result_.errors.size()) == kMaxErrors)
      result_.errors.push_back(fileName_ + ": too many errors; the rest are not shown");
    if (static_cast<int>(result_.errors.size()) > kMaxErrors) return;
    result_.errors.push_back(fileName_ + ":" + std::to_string(line) + ": " + what);
  }
  void Warning(int line, const std::string& what) {
    result_.warnings.push_back(fileName_ + ":" + std::to_string(line) + ": warning: " + what);
  }

  std::u32string Compose(const std::u32string& chars) const;
  bool MapChar(const SourceLine& line, size_t column, char32_t c, std::string& out,
               bool& warnedControl);
  std::optional<std::string> MapHeaderText(const SourceLine& line, const std::u32string& chars,
                                           size_t firstColumn);
  void TextLineFrom(const SourceLine& line, const std::u32string& chars, size_t firstColumn);
  void Directive(const SourceLine& line);
  bool TakeOnce(Once& once, const std::string& name, int line);
  void CheckLimits(int sourceLines);
  void WrapLines();
  void BuildImage();
  std::string DefaultTitle() const;

  std::string fileName_;
  PackOptions options_;
  CharMapper mapper_;
  PackResult result_;

  std::vector<TextLine> lines_;
  std::vector<SectionMark> sections_;
  std::optional<std::string> title_;
  std::vector<std::string> titleLines_;
  std::vector<std::string> infoLines_;
  int scheme_ = 0, margin_ = 0, menuStyle_ = 1, outputRights_ = 3, wrap_ = 0;
  bool phrases_ = true, menu_ = true;
  Once titleOnce_, schemeOnce_, marginOnce_, menuStyleOnce_, outputOnce_, phrasesOnce_, menuOnce_,
      wrapOnce_;
  int firstHiddenLine_ = 0;
};

std::u32string Packer::Compose(const std::u32string& chars) const {
  std::u32string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    if (!out.empty() && c >= 0x0300 && c <= 0x036F) {
      if (char32_t letter = ComposeWithMark(out.back(), c)) {
        out.back() = letter;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

// Appends the code page 437 form of c; reports it and returns false when there is none.
bool Packer::MapChar(const SourceLine& line, size_t column, char32_t c, std::string& out,
                     bool& warnedControl) {
  MappedChar mapped = mapper_.Map(c);
  const std::string where = " at column " + std::to_string(column);
  switch (mapped.kind) {
    case MappedChar::Kind::kByte: {
      auto b = static_cast<uint8_t>(mapped.bytes[0]);
      if (IsPrinterControlByte(b) && !warnedControl) {
        warnedControl = true;
        Warning(line.number, DescribeCharacter(c) + where + " is the printer control byte " +
                                 std::to_string(b) + "; printing and files get that byte as it is");
      }
      out += mapped.bytes;
      return true;
    }
    case MappedChar::Kind::kFolded:
      ++result_.stats.folded;
      out += mapped.bytes;
      return true;
    case MappedChar::Kind::kReserved:
      Error(line.number, DescribeCharacter(c) + where +
                             " cannot stand in the text: its code page 437 byte is a markup, tab "
                             "or line-end code");
      return false;
    case MappedChar::Kind::kControl:
      Error(line.number,
            "the control character " + DescribeCharacter(c) + where + " cannot stand in the text");
      return false;
    case MappedChar::Kind::kUnmappable:
      Error(line.number, DescribeCharacter(c) + where + " has no code page 437 form" +
                             (options_.strict ? " (--strict folds nothing)" : ""));
      return false;
  }
  return false;
}

// A directive's text value in code page 437: no markup, no hidden mark, no tab.
std::optional<std::string> Packer::MapHeaderText(const SourceLine& line,
                                                 const std::u32string& chars, size_t firstColumn) {
  std::string out;
  bool ok = true;
  bool warned = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == '\t') {
      Error(line.number, "a tab at column " + std::to_string(firstColumn + i) +
                             " cannot stand in a directive's text");
      ok = false;
      continue;
    }
    ok = MapChar(line, firstColumn + i, chars[i], out, warned) && ok;
  }
  if (!ok) return std::nullopt;
  return out;
}

void Packer::TextLineFrom(const SourceLine& line, const std::u32string& chars, size_t firstColumn) {
  std::string out;
  bool warned = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '<') {
      if (const Tag* tag = TagAt(chars, i)) {
        out.push_back(tag->code);
        i += tag->text.size() - 1;
        continue;
      }
      if (i + 1 < chars.size() && chars[i + 1] == '<') {
        if (const Tag* tag = TagAt(chars, i + 1)) {
          for (char32_t t : tag->text) out.push_back(static_cast<char>(t));
          i += tag->text.size();
          continue;
        }
      }
      out.push_back('<');
      continue;
    }
    if (c == '\t') {
      out.push_back('\t');
      continue;
    }
    if (c == U'~') {
      ++result_.stats.hiddenMarks;
      if (firstHiddenLine_ == 0) firstHiddenLine_ = line.number;
      out.push_back(kHiddenMark);
      continue;
    }
    MapChar(line, firstColumn + i, c, out, warned);
  }
  // A line with a fault still counts as a line, so that it raises no faults of its sections.
  lines_.push_back({line.number, std::move(out)});
}

bool Packer::TakeOnce(Once& once, const std::string& name, int line) {
  if (once.line != 0) {
    Error(line, name + " is given twice (first at line " + std::to_string(once.line) + ")");
    return false;
  }
  once.line = line;
  return true;
}

bool ParseNumber(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

std::string Ascii(const std::u32string& chars) {
  std::string s;
  for (char32_t c : chars) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

void Packer::Directive(const SourceLine& line) {
  const std::u32string& chars = line.chars;
  size_t nameEnd = 1;
  while (nameEnd < chars.size() && chars[nameEnd] != ' ' && chars[nameEnd] != '\t') ++nameEnd;
  const std::string name = Ascii(chars.substr(0, nameEnd));
  size_t valueStart = nameEnd;
  while (valueStart < chars.size() && (chars[valueStart] == ' ' || chars[valueStart] == '\t'))
    ++valueStart;
  size_t valueEnd = chars.size();
  while (valueEnd > valueStart && chars[valueEnd - 1] == ' ') --valueEnd;
  const std::u32string value = chars.substr(valueStart, valueEnd - valueStart);
  const std::string word = Ascii(value);
  const int n = line.number;
  const size_t column = valueStart + 1;

  auto textValue = [&](int capacity, const char* what,
                       int minimum = 0) -> std::optional<std::string> {
    std::optional<std::string> text = MapHeaderText(line, value, column);
    if (!text) return std::nullopt;
    if (static_cast<int>(text->size()) > capacity) {
      Error(n, name + " " + what + " is " + std::to_string(text->size()) +
                   " characters long; at most " + std::to_string(capacity) + " fit");
      return std::nullopt;
    }
    if (static_cast<int>(text->size()) < minimum) {
      Error(n, name + " needs a text of 1 to " + std::to_string(capacity) + " characters");
      return std::nullopt;
    }
    return text;
  };
  auto number = [&](Once& once, int low, int high, int& target) {
    if (!TakeOnce(once, name, n)) return;
    if (!ParseNumber(word, low, high, target))
      Error(n, name + " takes a number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not \"" + word + "\"");
  };
  auto onOff = [&](Once& once, bool& target) {
    if (!TakeOnce(once, name, n)) return;
    if (word == "on")
      target = true;
    else if (word == "off")
      target = false;
    else
      Error(n, name + " takes on or off, not \"" + word + "\"");
  };

  if (name == "@title") {
    if (!TakeOnce(titleOnce_, name, n)) return;
    if (auto text = textValue(kShortTitleCapacity, "title")) title_ = *text;
  } else if (name == "@titleline") {
    if (static_cast<int>(titleLines_.size()) == kMaxTitleLines) {
      Error(n, "more than 3 @titleline lines");
      return;
    }
    if (auto text = textValue(kTitleLineCapacity, "line")) titleLines_.push_back(*text);
  } else if (name == "@info") {
    if (static_cast<int>(infoLines_.size()) == kMaxInfoLines) {
      Error(n, "more than 10 @info lines");
      return;
    }
    if (auto text = textValue(kInfoLineCapacity, "line")) infoLines_.push_back(*text);
  } else if (name == "@scheme") {
    number(schemeOnce_, 0, 18, scheme_);
  } else if (name == "@margin") {
    number(marginOnce_, 0, 80, margin_);
  } else if (name == "@menustyle") {
    number(menuStyleOnce_, 1, 3, menuStyle_);
  } else if (name == "@output") {
    if (!TakeOnce(outputOnce_, name, n)) return;
    static const char* const kRights[] = {"none", "print", "file", "both"};
    auto it = std::find(std::begin(kRights), std::end(kRights), word);
    if (it == std::end(kRights))
      Error(n, "@output takes none, print, file or both, not \"" + word + "\"");
    else
      outputRights_ = static_cast<int>(it - std::begin(kRights));
  } else if (name == "@phrases") {
    onOff(phrasesOnce_, phrases_);
  } else if (name == "@menu") {
    onOff(menuOnce_, menu_);
  } else if (name == "@wrap") {
    if (!TakeOnce(wrapOnce_, name, n)) return;
    if (word == "off") {
      wrap_ = 0;
    } else if (!ParseNumber(word, kMinWrap, kMaxWrap, wrap_)) {
      Error(n, "@wrap takes a width from 20 to 255 or off, not \"" + word + "\"");
    }
  } else if (name == "@section") {
    if (!sections_.empty() && sections_.back().firstLine == static_cast<int>(lines_.size())) {
      Error(sections_.back().source,
            "@section has no text line before the next @section (line " + std::to_string(n) + ")");
    }
    if (auto text = textValue(kMenuEntryCapacity, "entry", 1))
      sections_.push_back({n, *text, static_cast<int>(lines_.size())});
    else
      sections_.push_back({n, std::string(), static_cast<int>(lines_.size())});
  } else {
    Error(n, "unknown directive " + name + " (a text line that begins with @ is written @@)");
  }
}

void Packer::CheckLimits(int sourceLines) {
  if (wrap_ > 0 && wrap_ + margin_ > kMaxLineLength)
    Error(wrapOnce_.line, "@wrap " + std::to_string(wrap_) + " with @margin " +
                              std::to_string(margin_) + " passes " +
                              std::to_string(kMaxLineLength) + " characters a line");
  if (lines_.empty()) {
    Error(std::max(sourceLines, 1), "the manuscript has no text lines; a volume needs one");
    return;
  }
  if (!sections_.empty() && sections_.back().firstLine == static_cast<int>(lines_.size()))
    Error(sections_.back().source, "@section has no text line after it");
  if (static_cast<int>(sections_.size()) > kMaxSections) {
    result_.tooLarge = true;
    Error(sections_[kMaxSections].source, "more than 140 sections; a volume holds at most 140");
  } else if (menu_ && static_cast<int>(sections_.size()) > kMaxMenuEntries) {
    result_.tooLarge = true;
    Error(sections_[kMaxMenuEntries].source,
          "more than 56 sections with the contents menu on; give @menu off for up to 140 "
          "sections");
  }
  if (static_cast<int>(lines_.size()) > kMaxLines) {
    result_.tooLarge = true;
    Error(lines_[kMaxLines].source, "more than 16800 lines; this line would be line 16801");
  }
  for (const TextLine& line : lines_) {
    int length = static_cast<int>(line.bytes.size()) +
                 7 * static_cast<int>(std::count(line.bytes.begin(), line.bytes.end(), '\t'));
    if (length + margin_ > kMaxLineLength) {
      Error(line.source, "the line is " + std::to_string(length) + " characters long" +
                             (margin_ ? " plus a margin of " + std::to_string(margin_) : "") +
                             "; at most 255 fit; give @wrap to break long lines");
    }
  }
}

std::string Packer::DefaultTitle() const {
  std::string base = fileName_;
  if (size_t slash = base.find_last_of('/'); slash != std::string::npos) base.erase(0, slash + 1);
  if (size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.erase(dot);
  SourceText decoded = DecodeSourceText(base, SourceEncoding::kUtf8);
  std::string title;
  if (!decoded.lines.empty()) {
    CharMapper mapper(false, false);
    for (char32_t c : decoded.lines[0].chars) {
      MappedChar mapped = mapper.Map(c);
      if (mapped.kind == MappedChar::Kind::kByte || mapped.kind == MappedChar::Kind::kFolded)
        title += mapped.bytes;
    }
  }
  if (title.size() > static_cast<size_t>(kShortTitleCapacity)) title.resize(kShortTitleCapacity);
  return title;
}

bool NeedsLiteral(const std::string& bytes) {
  if (!bytes.empty() && bytes[0] == kLiteralMarker) return true;
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    if (IsPhraseCode(b) && b != 0x9C) return true;
  }
  return false;
}

void Packer::BuildImage() {
  // Stored bytes of every line, then the blocks.
  std::vector<std::string> stored;
  stored.reserve(lines_.size());
  for (const TextLine& line : lines_) {
    if (!phrases_)
      stored.push_back(line.bytes);
    else if (NeedsLiteral(line.bytes))
      stored.push_back(kLiteralMarker + line.bytes);
    else
      stored.push_back(PhraseCodeLine(line.bytes));
  }
  for (const std::string& s : stored) result_.stats.packedBytes += static_cast<long>(s.size()) + 1;
  ManuscriptHeader header;
  std::vector<std::vector<uint8_t>> blocks;
  size_t used = kTextBlockSize;  // no block open yet
  for (size_t n = 0; n < stored.size(); ++n) {
    const std::string& s = stored[n];
    if (used + s.size() + 1 > kTextBlockSize) {
      if (static_cast<int>(blocks.size()) == kMaxBlocks) {
        result_.tooLarge = true;
        Error(lines_[n].source,
              "the text needs more than 7 blocks of 64512 bytes: this line does not fit; "
              "shorten the manuscript or make it two volumes");
        return;
      }
      if (!blocks.empty())
        header.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(n));
      blocks.emplace_back(kTextBlockSize, static_cast<uint8_t>(' '));
      used = 0;
    }
    header.setLineIndex(static_cast<int>(n) + 1, static_cast<uint16_t>(used));
    std::copy(s.begin(), s.end(), blocks.back().begin() + static_cast<long>(used));
    used += s.size();
    blocks.back()[used++] = 13;
  }
  header.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(stored.size()));
  header.setBlockCount(static_cast<uint8_t>(blocks.size()));
  header.setLeftMargin(static_cast<uint8_t>(margin_));
  header.setSchemeNumber(static_cast<uint8_t>(scheme_));
  header.setShortTitle(title_ ? *title_ : DefaultTitle());
  header.setTitleLineCount(static_cast<uint8_t>(titleLines_.size()));
  for (size_t k = 0; k < titleLines_.size(); ++k)
    header.setTitleLine(static_cast<int>(k) + 1, titleLines_[k]);
  header.setMenuStyle(static_cast<uint8_t>(menuStyle_));
  header.setMenuEntryCount(menu_ ? static_cast<uint8_t>(sections_.size()) : 0);
  header.setLineCount(static_cast<uint16_t>(stored.size()));
  header.setSectionCount(static_cast<uint8_t>(sections_.size()));
  for (size_t k = 0; k < sections_.size(); ++k) {
    header.setSectionStart(static_cast<int>(k) + 1,
                           static_cast<uint16_t>(sections_[k].firstLine + 1));
    if (menu_) header.setMenuEntry(static_cast<int>(k) + 1, sections_[k].entry);
  }
  header.setPhraseCoded(phrases_ ? 1 : 0);
  header.setInfoLineCount(static_cast<uint8_t>(infoLines_.size()));
  for (size_t k = 0; k < infoLines_.size(); ++k)
    header.setInfoLine(static_cast<int>(k) + 1, infoLines_[k]);
  header.setOutputRights(static_cast<uint8_t>(outputRights_));

  result_.stats.blocks = static_cast<int>(blocks.size());
  std::vector<uint8_t>& image = result_.image;
  image.reserve(kSize + blocks.size() * kTextBlockSize);
  image.assign(header.bytes().begin(), header.bytes().end());
  for (const auto& block : blocks) image.insert(image.end(), block.begin(), block.end());
}

void Packer::WrapLines() {
  std::vector<TextLine> wrapped;
  std::vector<int> firstPiece(lines_.size() + 1, 0);
  for (size_t k = 0; k < lines_.size(); ++k) {
    firstPiece[k] = static_cast<int>(wrapped.size());
    for (std::string& piece : WrapLine(lines_[k].bytes, wrap_, kMaxLineLength - margin_))
      wrapped.push_back({lines_[k].source, std::move(piece)});
  }
  firstPiece[lines_.size()] = static_cast<int>(wrapped.size());
  for (SectionMark& section : sections_) section.firstLine = firstPiece[section.firstLine];
  lines_ = std::move(wrapped);
}

PackResult Packer::Run(std::string_view bytes) {
  SourceText source = DecodeSourceText(bytes, options_.encoding);
  for (const SourceLine& raw : source.lines) {
    const std::span<const int> numbers = options_.lineNumbers;
    SourceLine line{
        raw.number <= static_cast<int>(numbers.size()) ? numbers[raw.number - 1] : raw.number,
        Compose(raw.chars)};
    if (!line.chars.empty() && line.chars[0] == '@') {
      if (line.chars.size() >= 2 && line.chars[1] == '@')
        TextLineFrom(line, line.chars.substr(1), 2);
      else
        Directive(line);
      continue;
    }
    TextLineFrom(line, line.chars, 1);
  }
  if (!source.error.empty()) {
    Error(source.errorLine, source.error);
    return std::move(result_);
  }
  if (wrap_ > 0) WrapLines();
  CheckLimits(static_cast<int>(source.lines.size()));
  PackStats& stats = result_.stats;
  stats.lines = static_cast<int>(lines_.size());
  stats.sections = static_cast<int>(sections_.size());
  for (const TextLine& line : lines_) stats.textBytes += static_cast<long>(line.bytes.size()) + 1;
  if (result_.ok()) BuildImage();
  if (!result_.ok()) {
    result_.image.clear();
    return std::move(result_);
  }
  for (TextLine& line : lines_) result_.lines.push_back(std::move(line.bytes));
  if (stats.hiddenMarks > 0)
    Warning(firstHiddenLine_, std::to_string(stats.hiddenMarks) +
                                  " hidden mark(s) \"~\" in the text, the first on this line; "
                                  "a volume shows no tilde");
  if (stats.folded > 0)
    result_.notes.push_back(fileName_ + ": folded " + std::to_string(stats.folded) +
                            " character(s) to plain forms");
  return std::move(result_);
}

}  // namespace

PackResult PackManuscript(std::string_view bytes, std::string_view fileName,
                          const PackOptions& options) {
  return Packer(fileName, options).Run(bytes);
}

}  // namespace reader

namespace reader {

std::optional<SourceEncoding> ParseEncodingName(std::string_view name) {
  if (name == "utf-8" || name == "utf8") return SourceEncoding::kUtf8;
  if (name == "cp1252") return SourceEncoding::kCp1252;
  if (name == "latin1") return SourceEncoding::kLatin1;
  if (name == "cp437") return SourceEncoding::kCp437;
  return std::nullopt;
}

std::string FormatStats(const PackStats& stats) {
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.3f", stats.ratio());
  return "lines: " + std::to_string(stats.lines) + "\nsections: " + std::to_string(stats.sections) +
         "\nblocks: " + std::to_string(stats.blocks) + "\nfolded: " + std::to_string(stats.folded) +
         "\nhidden marks: " + std::to_string(stats.hiddenMarks) +
         "\ntext bytes: " + std::to_string(stats.textBytes) +
         "\npacked bytes: " + std::to_string(stats.packedBytes) + "\nratio: " + ratio + "\n";
}

}  // namespace reader
