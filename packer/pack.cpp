/*
 * Packs a manuscript into a volume image and gathers the errors, warnings and figures found on the
 * way. Lines are taken one at a time: a directive sets a header value or marks a section, a text
 * line becomes code page 437 bytes. After the last line, Finish wraps, checks the limits and
 * builds the image, in that order. A faulty character or directive does not end the pass;
 * character faults are kept apart, one entry a character, and join the other errors at the end. A
 * Packer serves a single run, because its state is not reset.
 */
#include "packer/pack.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "host/cp437.h"
#include "host/shown_text.h"
#include "packer/char_mapping.h"
#include "packer/char_names.h"
#include "packer/directives.h"
#include "packer/fault_summary.h"
#include "packer/line_wrap.h"
#include "packer/pack_lines.h"
#include "packer/phrase_coder.h"
#include "packer/plain_text.h"
#include "packer/source_text.h"
#include "volume/line_codes.h"
#include "volume/manuscript_header.h"
#include "volume/phrase_table.h"

namespace reader {

namespace {

using namespace header_layout;

// The limit covers the margin as well, and counts a TAB as 8 characters and each markup code or
// hidden mark as 1.
constexpr int kMaxLineLength = 255;
constexpr size_t kMaxErrors = 100;
constexpr int kMinWrap = 20;
constexpr int kMaxWrap = 255;
// £, the phrase code whose phrase is its own glyph: a line may hold it and still be coded.
constexpr uint8_t kPoundSign = 0x9C;

struct Tag {
  std::u32string_view text;
  char code;
};
constexpr Tag kTags[] = {{U"<b>", kBoldOn},     {U"</b>", kBoldOff},    {U"<i>", kItalicOn},
                         {U"</i>", kItalicOff}, {U"<u>", kUnderlineOn}, {U"</u>", kUnderlineOff}};

// Matching is case-sensitive. substr shortens itself at the end of the line, so a cut-off tag such
// as "<b" just fails to match, but it throws when i is past the end: callers pass an index inside
// the line.
const Tag* TagAt(const std::u32string& chars, size_t i) {
  for (const Tag& tag : kTags)
    if (std::u32string_view(chars).substr(i, tag.text.size()) == tag.text) return &tag;
  return nullptr;
}

// A text line of the volume, with the manuscript line it came from.
struct TextLine {
  // Pieces of one wrapped line share this number, so a message about a piece points to the
  // manuscript line.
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
        shownName_(ShownFileName(fileName)),
        options_(options),
        mapper_(options.strict, options.encoding == SourceEncoding::kCp437) {}

  // The manuscript's bytes, or lines already decoded.
  template <typename Source>
  PackResult Run(const Source& source) {
    Pack(source);
    // Must come before ReportErrors, which sorts, cuts and hands over errors_: the character
    // faults enter that list, and a shared cause enters causes_, here.
    ReportCharFaults();
    ReportErrors();
    if (!result_.ok()) result_.image.clear();
    return std::move(result_);
  }

 private:
  // Errors are found in several passes; they are reported by line, the first kMaxErrors of
  // them (the list is cut back as it grows, so that a manuscript of faults takes no memory).
  void Error(int line, const std::string& what) {
    ++errorCount_;
    errors_.push_back({line, shownName_ + ":" + std::to_string(line) + ": " + what});
    // At 200 entries the list is cut back to the 100 with the lowest lines. An error dropped here
    // has 100 others at or before its line, so no later find could bring it back into the first
    // 100. errorCount_ still counts it.
    if (errors_.size() >= 2 * kMaxErrors) KeepFirstErrors();
  }
  void KeepFirstErrors() {
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const LineError& a, const LineError& b) { return a.line < b.line; });
    if (errors_.size() > kMaxErrors) errors_.resize(kMaxErrors);
  }
  void ReportErrors() {
    KeepFirstErrors();
    for (LineError& error : errors_) result_.errors.push_back(std::move(error.text));
    if (errorCount_ > kMaxErrors)
      result_.errors.push_back(shownName_ + ": too many errors; the rest are not shown");
    if (!result_.errors.empty())
      for (const std::string& cause : causes_) result_.errors.push_back(shownName_ + ": " + cause);
  }
  // A character that cannot be stored gives one message, at its first line, with its count.
  template <typename Text>
  void CharFault(int line, size_t column, char32_t c, MappedChar::Kind kind, const Text& text) {
    auto [it, added] = charFaults_.try_emplace(c);
    // text is a callable that is run for the first occurrence only; later ones just raise the
    // count, so a manuscript full of one bad character builds one message. Line, column and kind
    // stay those of the first.
    if (added) it->second = {line, column, kind, text(), 0};
    ++it->second.count;
  }
  void ReportCharFaults();
  // A fault of a volume's capacity (lines, sections, text blocks): the text would fit several.
  void CapacityError(int line, const std::string& what) {
    // Kept in both places: capacityErrors singles out the faults of size, while Error puts the
    // same message in the general list, which keeps the result from having an image.
    result_.tooLarge = true;
    result_.capacityErrors.push_back(shownName_ + ":" + std::to_string(line) + ": " + what);
    Error(line, what);
  }
  void WarnOfEntriesShownAlike();
  void Pack(std::string_view bytes);
  void Pack(std::span<const SourceLine> lines);
  void PackLine(const SourceLine& line);
  void Finish(int sourceLines);
  void Warning(int line, const std::string& what) {
    result_.warnings.push_back(shownName_ + ":" + std::to_string(line) + ": warning: " + what);
  }

  // What a line has been warned of already: each warning comes once a line.
  struct LineWarnings {
    bool control = false;
    bool marks = false;
  };
  bool MapChar(const SourceLine& line, size_t column, std::u32string_view cluster, std::string& out,
               LineWarnings& warned);
  std::optional<std::string> MapHeaderText(const SourceLine& line, const std::u32string& chars,
                                           size_t firstColumn);
  void TextLineFrom(const SourceLine& line, const std::u32string& chars, size_t firstColumn);
  void Directive(const SourceLine& line);
  std::optional<std::string> HeaderText(const SourceLine& line, const std::string& name,
                                        const std::u32string& value, size_t column, int capacity,
                                        const char* what, int minimum = 0);
  void Section(const SourceLine& line, const std::string& name, const std::u32string& value,
               size_t column);
  bool TakeOnce(Once& once, const std::string& name, int line);
  void CheckLimits(int sourceLines);
  void WrapLines();
  void BuildImage();
  std::string DefaultTitle() const;

  std::string fileName_;
  std::string shownName_;  // the file name as messages show it
  PackOptions options_;
  CharMapper mapper_;
  PackResult result_;

  std::vector<TextLine> lines_;
  std::vector<SectionMark> sections_;
  // No value and an empty text differ: a bare "@title" sets an empty title, and DefaultTitle is
  // then not used.
  std::optional<std::string> title_;
  std::vector<std::string> titleLines_;
  std::vector<std::string> infoLines_;
  // What holds when no directive is given. wrap_ 0 means no wrapping, and outputRights_ is an
  // index into kRights in Directive, so 3 is "both".
  int scheme_ = 0, margin_ = 0, menuStyle_ = 1, outputRights_ = 3, wrap_ = 0;
  bool phrases_ = true, menu_ = true;
  Once titleOnce_, schemeOnce_, marginOnce_, menuStyleOnce_, outputOnce_, phrasesOnce_, menuOnce_,
      wrapOnce_;
  int firstHiddenLine_ = 0;
  int textLineCount_ = 0;  // every text line, also those past the limit that lines_ does not keep

  struct LineError {
    int line;
    std::string text;
  };
  struct CharacterFault {
    int line;
    size_t column;
    MappedChar::Kind kind;
    std::string text;
    long count;
  };
  std::map<char32_t, CharacterFault> charFaults_;
  std::vector<std::string> causes_;  // what the faults have in common, after them
  long doubleEncoded_ = 0;           // sequences that look like UTF-8 read as cp1252
  int firstDoubleEncodedLine_ = 0;
  std::vector<LineError> errors_;
  size_t errorCount_ = 0;
};

// Appends the code page 437 form of a character and the combining marks after it; reports it
// and returns false when there is none. Marks past the first kMaxCombiningMarks are dropped:
// no letter takes more (Unicode's stream-safe limit), and composing costs grow with each.
bool Packer::MapChar(const SourceLine& line, size_t column, std::u32string_view cluster,
                     std::string& out, LineWarnings& warned) {
  // Built only for a message: most characters need none.
  const auto where = [column] { return " at column " + std::to_string(column); };
  // The limit is the first character plus its marks, 31 in all: a unit of 36 characters is warned
  // of as carrying 35 marks and cut to 31.
  if (cluster.size() > kMaxCombiningMarks + 1) {
    if (!warned.marks) {
      warned.marks = true;
      Warning(line.number, "the character" + where() + " carries " +
                               std::to_string(cluster.size() - 1) + " combining marks; the first " +
                               std::to_string(kMaxCombiningMarks) + " are kept, the rest dropped");
    }
    cluster = cluster.substr(0, kMaxCombiningMarks + 1);
  }
  const MappedChar mapped = mapper_.Map(cluster);
  const char32_t c = mapped.named;
  switch (mapped.kind) {
    case MappedChar::Kind::kByte: {
      auto b = static_cast<uint8_t>(mapped.bytes[0]);
      if (IsPrinterControlByte(b) && !warned.control) {
        warned.control = true;
        Warning(line.number, DescribeCharacter(c) + where() + " is the printer control byte " +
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
      // In this and the two cases below, out stays as it was, so the rest of the line can still be
      // mapped and checked.
      CharFault(line.number, column, c, mapped.kind, [&] {
        return DescribeCharacter(c) + where() +
               " cannot stand in the text: its code page 437 byte is a markup, tab or line-end "
               "code";
      });
      return false;
    case MappedChar::Kind::kControl:
      CharFault(line.number, column, c, mapped.kind, [&] {
        return "the control character " + DescribeCharacter(c) + where() +
               " cannot stand in the text" +
               (c == 0 ? std::string("; a UTF-16 file without a byte order mark needs "
                                     "--encoding utf-16le or utf-16be")
                       : std::string());
      });
      return false;
    case MappedChar::Kind::kUnmappable:
      CharFault(line.number, column, c, mapped.kind, [&] {
        return DescribeCharacter(c) + where() + " has no code page 437 form" +
               (options_.strict ? " (--strict folds nothing)" : "");
      });
      return false;
  }
  return false;
}

// A directive's text value in code page 437: no markup, no hidden mark, no tab.
std::optional<std::string> Packer::MapHeaderText(const SourceLine& line,
                                                 const std::u32string& chars, size_t firstColumn) {
  // Tags are not looked up here, so "<b>" in a title stays three characters. The loop goes on
  // after a fault, so that one run reports the others in the value too.
  std::string out;
  bool ok = true;
  LineWarnings warned;
  size_t marks = 0;  // combining marks so far, which take no column of their own
  for (size_t i = 0; i < chars.size();) {
    // With "e", U+0301 and "x" from column 8, the x has i = 2 and marks = 1, which gives column 9
    // and not 10.
    const size_t column = firstColumn + i - marks;
    if (chars[i] == '\t') {
      Error(line.number,
            "a tab at column " + std::to_string(column) + " cannot stand in a directive's text");
      ok = false;
      ++i;
      continue;
    }
    const size_t end = mapper_.ClusterEnd(chars, i);
    // MapChar stands first in the && so that it runs even after an earlier fault.
    ok = MapChar(line, column, std::u32string_view(chars).substr(i, end - i), out, warned) && ok;
    marks += end - i - 1;
    i = end;
  }
  if (!ok) return std::nullopt;
  return out;
}

void Packer::TextLineFrom(const SourceLine& line, const std::u32string& chars, size_t firstColumn) {
  std::string out;
  LineWarnings warned;
  size_t marks = 0;  // combining marks so far, which take no column of their own
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '<') {
      if (const Tag* tag = TagAt(chars, i)) {
        out.push_back(tag->code);
        i += tag->text.size() - 1;
        continue;
      }
      // A doubled "<" before a tag writes the tag as text: for "<<b>" the tag is found at i + 1,
      // its three characters are stored and i ends on the ">". Where no tag follows, "<<" is just
      // two characters.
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
    // Taken before the mapper, which would report a TAB as a control character.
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
    const size_t end = mapper_.ClusterEnd(chars, i);
    // The returned value is not needed: a fault is already recorded, and the line is kept without
    // the character.
    MapChar(line, firstColumn + i - marks, std::u32string_view(chars).substr(i, end - i), out,
            warned);
    marks += end - i - 1;
    i = end - 1;
  }
  // A line with a fault still counts as a line, so that it raises no faults of its sections.
  // Past the most a volume holds, the lines are only counted: the manuscript is too long
  // whatever they hold, and a huge one takes no memory for them.
  ++textLineCount_;
  // Lets in one line more than kMaxLines, so that CheckLimits can see the excess and name the
  // manuscript line where it starts.
  if (lines_.size() <= static_cast<size_t>(kMaxLines))
    lines_.push_back({line.number, std::move(out)});
}

bool Packer::TakeOnce(Once& once, const std::string& name, int line) {
  if (once.line != 0) {
    Error(line, name + " is given twice (first at line " + std::to_string(once.line) + ")");
    return false;
  }
  // Recorded before the value is looked at, so a second directive counts as a repeat even when the
  // first had a bad value.
  once.line = line;
  return true;
}

bool ParseNumber(const std::string& text, int low, int high, int& value) {
  // Three digits are enough for the ranges used and rule out overflow of v. Leading zeros pass
  // within them: "018" is 18, while "0018" is refused. value is written only on success.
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

// The value as directives compare it: a character past ASCII matches no keyword or number.
std::string Ascii(const std::u32string& chars) {
  std::string s;
  for (char32_t c : chars) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

// The names tested here and those RoleOf knows must be kept in step. A name missing from RoleOf
// would still work here, since PackLine sends kUnknown this way too, but other callers of RoleOf
// would take it as unknown.
void Packer::Directive(const SourceLine& line) {
  // The optional is read without a test: PackLine comes here only with lines that RoleOf did not
  // class as text, so SplitDirective gives a value.
  const DirectiveParts parts = *SplitDirective(line.chars);
  const std::string name = ShownText(parts.name);
  const std::u32string value(parts.value);
  const std::string word = Ascii(value);
  const std::string shownWord = ShownText(value);
  const int n = line.number;

  auto textValue = [&](int capacity, const char* what) {
    return HeaderText(line, name, value, parts.valueColumn, capacity, what);
  };
  auto number = [&](Once& once, int low, int high, int& target) {
    if (!TakeOnce(once, name, n)) return;
    if (!ParseNumber(word, low, high, target))
      Error(n, name + " takes a number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not \"" + shownWord + "\"");
  };
  auto onOff = [&](Once& once, bool& target) {
    if (!TakeOnce(once, name, n)) return;
    if (word == "on")
      target = true;
    else if (word == "off")
      target = false;
    else
      Error(n, name + " takes on or off, not \"" + shownWord + "\"");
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
    // The position in the list is the stored number: "file" is at index 2, so outputRights_
    // becomes 2.
    auto it = std::find(std::begin(kRights), std::end(kRights), word);
    if (it == std::end(kRights))
      Error(n, "@output takes none, print, file or both, not \"" + shownWord + "\"");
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
      Error(n, "@wrap takes a width from 20 to 255 or off, not \"" + shownWord + "\"");
    }
  } else if (name == "@section") {
    Section(line, name, value, parts.valueColumn);
  } else {
    Error(n, "unknown directive " + name + " (a text line that begins with @ is written @@)");
  }
}

// A directive's text of at most `capacity` characters (at least `minimum`) after folding.
std::optional<std::string> Packer::HeaderText(const SourceLine& line, const std::string& name,
                                              const std::u32string& value, size_t column,
                                              int capacity, const char* what, int minimum) {
  std::optional<std::string> text = MapHeaderText(line, value, column);
  if (!text) return std::nullopt;
  // Length is measured after mapping, in bytes: when folding is on, U+2122 in a title takes four
  // characters, as it becomes "(TM)".
  if (static_cast<int>(text->size()) > capacity) {
    Error(line.number, name + " " + what + " is " + std::to_string(text->size()) +
                           " characters long; at most " + std::to_string(capacity) + " fit");
    return std::nullopt;
  }
  if (static_cast<int>(text->size()) < minimum) {
    Error(line.number, name + " needs a text of 1 to " + std::to_string(capacity) + " characters");
    return std::nullopt;
  }
  return text;
}

// @section: the next text line starts a section, and its entry is the value.
void Packer::Section(const SourceLine& line, const std::string& name, const std::u32string& value,
                     size_t column) {
  // Equal counts mean that no text line came since the last @section. The message goes to the line
  // of that earlier directive, the one left without text.
  if (!sections_.empty() && sections_.back().firstLine == textLineCount_) {
    Error(sections_.back().source, "@section has no text line before the next @section (line " +
                                       std::to_string(line.number) + ")");
  }
  std::optional<std::string> entry =
      HeaderText(line, name, value, column, kMenuEntryCapacity, "entry", 1);
  // Added even when its entry was refused, with an empty one, so that the section count and the
  // checks for missing text stay right for what follows.
  sections_.push_back({line.number, entry ? *entry : std::string(), textLineCount_});
}

void Packer::CheckLimits(int sourceLines) {
  // Width 250 with margin 10 gives 260 and is refused; the message names the @wrap line, whichever
  // directive came last.
  if (wrap_ > 0 && wrap_ + margin_ > kMaxLineLength)
    Error(wrapOnce_.line, "@wrap " + std::to_string(wrap_) + " with @margin " +
                              std::to_string(margin_) + " passes " +
                              std::to_string(kMaxLineLength) + " characters a line");
  if (textLineCount_ == 0) {
    Error(std::max(sourceLines, 1), "the manuscript has no text lines; a volume needs one");
    return;
  }
  if (!sections_.empty() && sections_.back().firstLine == textLineCount_)
    Error(sections_.back().source, "@section has no text line after it");
  const int sections = static_cast<int>(sections_.size());
  // 150 sections with the menu on take this branch, 150 without it the next, and 100 with it the
  // last; 100 without it pass. Limits serve as indexes: the element at a limit's own index is the
  // first section past it, and its line is the one named.
  if (sections > kMaxSections && menu_) {
    // Both limits at once, so that cutting to the one does not only meet the other.
    CapacityError(
        sections_[kMaxMenuEntries].source,
        "the manuscript has " + std::to_string(sections) +
            " sections: more than 56 with the contents menu on and more than the 140 a volume "
            "holds at all; cut it to 140 sections and give @menu off, or to 56 with the menu");
  } else if (sections > kMaxSections) {
    CapacityError(sections_[kMaxSections].source,
                  "more than 140 sections; a volume holds at most 140");
  } else if (menu_ && static_cast<int>(sections_.size()) > kMaxMenuEntries) {
    CapacityError(sections_[kMaxMenuEntries].source,
                  "more than 56 sections with the contents menu on; give @menu off for up to 140 "
                  "sections");
  }
  if (static_cast<int>(lines_.size()) > kMaxLines) {
    CapacityError(lines_[kMaxLines].source, "more than 16800 lines; this line would be line 16801");
  }
  for (const TextLine& line : lines_) {
    // Each TAB is one byte in the line and 8 characters in the count, so 7 are added: 100 bytes
    // with 2 TABs are 114 characters.
    int length = static_cast<int>(line.bytes.size()) +
                 7 * static_cast<int>(std::count(line.bytes.begin(), line.bytes.end(), '\t'));
    if (length + margin_ > kMaxLineLength) {
      Error(line.source, "the line is " + std::to_string(length) + " characters long" +
                             (margin_ ? " plus a margin of " + std::to_string(margin_) : "") +
                             "; at most 255 fit; give @wrap to break long lines");
    }
  }
}

// The file name without its folder and extension, folded like text; a name that is not UTF-8
// is taken as Latin-1, the usual older encoding of file names.
std::string Packer::DefaultTitle() const {
  std::string base = fileName_;
  if (size_t slash = base.find_last_of('/'); slash != std::string::npos) base.erase(0, slash + 1);
  // "book.v2.txt" becomes "book.v2". A dot in first place is not taken as the start of an
  // extension, so ".notes" keeps its name.
  if (size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.erase(dot);
  SourceText decoded = DecodeSourceText(base, SourceEncoding::kUtf8);
  if (!decoded.error.empty()) decoded = DecodeSourceText(base, SourceEncoding::kLatin1);
  std::string title;
  if (!decoded.lines.empty()) {
    const CharMapper mapper(false, false);  // the name is folded even under --strict
    const std::u32string_view chars = decoded.lines[0].chars;
    for (size_t i = 0; i < chars.size();) {
      const size_t end = mapper.ClusterEnd(chars, i);
      const MappedChar mapped = mapper.Map(chars.substr(i, end - i));
      // A character with no form is left out and raises no fault; if nothing remains, BuildImage
      // warns that the name gives no title.
      if (mapped.kind == MappedChar::Kind::kByte || mapped.kind == MappedChar::Kind::kFolded)
        title += mapped.bytes;
      i = end;
    }
  }
  if (title.size() > static_cast<size_t>(kShortTitleCapacity)) title.resize(kShortTitleCapacity);
  return title;
}

// A line's own byte in the phrase code range would be taken for a phrase, and a first byte equal
// to kLiteralMarker for the marker; either way the line has to be stored behind a marker instead
// of coded. kPoundSign does not force this.
bool NeedsLiteral(const std::string& bytes) {
  if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) == kLiteralMarker) return true;
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    if (IsPhraseCode(b) && b != kPoundSign) return true;
  }
  return false;
}

void Packer::BuildImage() {
  // Stored bytes of every line, then the blocks.
  std::vector<std::string> stored;
  stored.reserve(lines_.size());
  for (const TextLine& line : lines_) {
    // With phrases off no line gets a marker, not even one that starts with that byte;
    // setPhraseCoded records in the header which form the text has.
    if (!phrases_)
      stored.push_back(line.bytes);
    else if (NeedsLiteral(line.bytes))
      stored.push_back(static_cast<char>(kLiteralMarker) + line.bytes);
    else
      stored.push_back(PhraseCodeLine(line.bytes));
  }
  for (const std::string& s : stored) result_.stats.packedBytes += static_cast<long>(s.size()) + 1;
  ManuscriptHeader header;
  std::vector<std::vector<uint8_t>> blocks;
  size_t used = kTextBlockSize;  // no block open yet
  for (size_t n = 0; n < stored.size(); ++n) {
    const std::string& s = stored[n];
    // A line and its line end stay in one block. With 64500 bytes used, 11 stored bytes just fit
    // (64500 + 11 + 1 = 64512); with 12 a new block is opened.
    if (used + s.size() + 1 > kTextBlockSize) {
      if (static_cast<int>(blocks.size()) == kMaxBlocks) {
        CapacityError(lines_[n].source,
                      "the text needs more than 7 blocks of 64512 bytes: this line does not fit; "
                      "shorten the manuscript or make it two volumes");
        return;
      }
      // n is the 0-based index of the line that did not fit, which is also the 1-based number of
      // the line before it, the last in the block being closed.
      if (!blocks.empty())
        header.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(n));
      // Blocks are created at full size and filled with blanks, so the space after the last line
      // needs no padding later.
      blocks.emplace_back(kTextBlockSize, static_cast<uint8_t>(' '));
      used = 0;
    }
    // The offset counts from the start of the line's own block and stays below 65536, so 16 bits
    // hold it.
    header.setLineIndex(static_cast<int>(n) + 1, static_cast<uint16_t>(used));
    std::copy(s.begin(), s.end(), blocks.back().begin() + static_cast<long>(used));
    used += s.size();
    blocks.back()[used++] = kLineEnd;
  }
  // CheckLimits has refused a manuscript without text lines, so there is at least one block here,
  // and its last line is the last of the volume.
  header.setBlockLastLine(static_cast<int>(blocks.size()), static_cast<uint16_t>(stored.size()));
  header.setBlockCount(static_cast<uint8_t>(blocks.size()));
  header.setLeftMargin(static_cast<uint8_t>(margin_));
  header.setSchemeNumber(static_cast<uint8_t>(scheme_));
  const std::string title = title_ ? *title_ : DefaultTitle();
  if (title.empty() && !title_)
    result_.warnings.push_back(shownName_ + ": warning: the file name gives no title; give @title");
  header.setShortTitle(title);
  header.setTitleLineCount(static_cast<uint8_t>(titleLines_.size()));
  for (size_t k = 0; k < titleLines_.size(); ++k)
    header.setTitleLine(static_cast<int>(k) + 1, titleLines_[k]);
  header.setMenuStyle(static_cast<uint8_t>(menuStyle_));
  // With the menu off the header still gets the section count and the section starts, but no
  // entries.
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
  image.assign(kSize, 0);
  header.CopyTo(image.data());
  for (const auto& block : blocks) image.insert(image.end(), block.begin(), block.end());
}

void Packer::WrapLines() {
  std::vector<TextLine> wrapped;
  // firstPiece[k] is where old line k starts among the pieces, with one more entry for the end. If
  // the second of three lines breaks into 3, it holds 0, 1, 4, 5, and a section that began at
  // index 2 moves to 4.
  std::vector<int> firstPiece(lines_.size() + 1, 0);
  for (size_t k = 0; k < lines_.size(); ++k) {
    firstPiece[k] = static_cast<int>(wrapped.size());
    for (std::string& piece : WrapLine(lines_[k].bytes, wrap_, kMaxLineLength - margin_))
      wrapped.push_back({lines_[k].source, std::move(piece)});
  }
  firstPiece[lines_.size()] = static_cast<int>(wrapped.size());
  // Sections after the lines kept (a manuscript past the limit) start after the last piece.
  for (SectionMark& section : sections_)
    section.firstLine = firstPiece[std::min<size_t>(section.firstLine, lines_.size())];
  // Grows by the pieces added, so that comparing it with a section's firstLine still tells whether
  // text follows: 3 lines that became 5 pieces add 2.
  textLineCount_ += static_cast<int>(wrapped.size() - lines_.size());
  lines_ = std::move(wrapped);
}

// A menu of three columns shows each entry cut: entries that come out the same there cannot be
// told apart.
void Packer::WarnOfEntriesShownAlike() {
  if (!menu_ || static_cast<int>(sections_.size()) <= kMaxTwoColumnEntries) return;
  std::map<std::string, const SectionMark*> shown;
  for (const SectionMark& section : sections_) {
    const std::string cut = section.entry.substr(
        0, std::min(section.entry.size(), static_cast<size_t>(kThreeColumnEntryWidth)));
    const auto [it, added] = shown.try_emplace(cut, &section);
    // Entries that are equal and short enough to show whole give no warning, as no cut makes them
    // alike. Equal entries longer than the width do.
    if (added || (cut == section.entry && cut == it->second->entry)) continue;
    Warning(section.source, "the contents menu shows this entry and the one of line " +
                                std::to_string(it->second->source) + " both as \"" +
                                Cp437ToUtf8(cut) + "\" (its three columns show " +
                                std::to_string(kThreeColumnEntryWidth) +
                                " characters); give entries that differ within them");
  }
}

// A count as messages write it, in groups of three digits: "1 234".
std::string Grouped(long count) {
  std::string digits = std::to_string(count);
  // Works from the right, so an insertion does not shift the places still to come: 1234567 becomes
  // "1234 567", then "1 234 567".
  for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), " ");
  return digits;
}

// At least this many sequences that look like UTF-8 read as cp1252 make a file double-encoded.
constexpr long kDoubleEncodedMinimum = 3;

void Packer::ReportCharFaults() {
  result_.characterFaults = !charFaults_.empty();
  std::map<char32_t, long> unmappable;
  std::vector<CharacterFault*> byPlace;
  // The map is ordered by code point, so pointers to its entries are sorted by place instead. They
  // stay valid because the map gains and loses nothing here.
  for (auto& [c, fault] : charFaults_) {
    byPlace.push_back(&fault);
    if (fault.kind == MappedChar::Kind::kUnmappable) unmappable[c] = fault.count;
  }
  std::sort(byPlace.begin(), byPlace.end(), [](const CharacterFault* a, const CharacterFault* b) {
    return std::pair(a->line, a->column) < std::pair(b->line, b->column);
  });
  for (CharacterFault* fault : byPlace) {
    if (fault->count > 1) fault->text += " (" + Grouped(fault->count) + " times; first here)";
    Error(fault->line, fault->text);
  }
  if (doubleEncoded_ >= kDoubleEncodedMinimum) {
    // The character faults are in errors_ by now, so an empty list means that no error was found
    // and the suspicion is given as a warning.
    if (errors_.empty())
      Warning(firstDoubleEncodedLine_, std::string(kDoubleEncodedSummary));
    else
      causes_.emplace_back(kDoubleEncodedSummary);
  } else if (std::optional<std::string> script = ScriptSummary(unmappable)) {
    causes_.push_back(*script);
  }
}

// One manuscript line: a directive, or a text line.
void Packer::PackLine(const SourceLine& line) {
  if (options_.encoding != SourceEncoding::kCp437)
    if (const int found = CountDoubleEncoded(line.chars); found > 0) {
      if (doubleEncoded_ == 0) firstDoubleEncodedLine_ = line.number;
      doubleEncoded_ += found;
    }
  switch (RoleOf(line.chars)) {
    case LineRole::kText:
      // A text line starting with "@" has a second one, since a lone "@" is a directive. The first
      // is dropped, and starting at column 2 keeps message columns those of the manuscript.
      if (line.chars.size() >= 2 && line.chars[0] == '@')  // "@@": a text line
        TextLineFrom(line, line.chars.substr(1), 2);
      else
        TextLineFrom(line, line.chars, 1);
      return;
    case LineRole::kHeader:
    case LineRole::kSection:
    case LineRole::kUnknown:
      Directive(line);
      return;
  }
}

void Packer::Pack(std::string_view bytes) {
  if (options_.plainText()) {
    SourceText decoded = DecodeSourceText(bytes, options_.encoding);
    if (!decoded.error.empty()) {
      Error(decoded.errorLine, decoded.error);
      return;
    }
    ImportedText imported = ImportPlainText(std::move(decoded.lines),
                                            {options_.gutenberg, options_.sections}, shownName_);
    // This assignment replaces the list, so it has to come before the lines are packed, which adds
    // warnings of its own.
    result_.warnings = std::move(imported.warnings);
    Pack(std::span<const SourceLine>(imported.lines));
    return;
  }
  SourceLines source(bytes, options_.encoding);
  for (SourceLine line; source.Next(line);) PackLine(line);
  if (!source.error().empty()) {
    // Lines before the bad place have been packed already, and their errors are reported with this
    // one. Finish is skipped, so limits are not checked on a partial text.
    Error(source.errorLine(), source.error());
    return;
  }
  Finish(source.count());
}

void Packer::Pack(std::span<const SourceLine> lines) {
  for (const SourceLine& line : lines) PackLine(line);
  Finish(lines.empty() ? 0 : lines.back().number);
}

// Every line read: the limits checked, the image built, the figures and notes given.
void Packer::Finish(int sourceLines) {
  result_.wrap = wrap_;
  // Wrapping comes first because the limits on line count and length apply to the pieces.
  if (wrap_ > 0) WrapLines();
  CheckLimits(sourceLines);
  PackStats& stats = result_.stats;
  stats.lines = static_cast<int>(lines_.size());
  stats.sections = static_cast<int>(sections_.size());
  for (const TextLine& line : lines_) stats.textBytes += static_cast<long>(line.bytes.size()) + 1;
  // Character faults are not in errors_ yet, so the image may be built although there are some;
  // Run turns them into errors afterwards and clears the image when the result is not ok.
  if (errors_.empty()) BuildImage();
  // Tested again because BuildImage itself can find that the text needs too many blocks.
  if (!errors_.empty()) return;
  // From here on lines_ holds moved-from strings: what follows may use sections_ and the counts,
  // but not the lines' bytes.
  for (TextLine& line : lines_) result_.lines.push_back(std::move(line.bytes));
  WarnOfEntriesShownAlike();
  if (stats.hiddenMarks > 0)
    Warning(firstHiddenLine_, std::to_string(stats.hiddenMarks) +
                                  " hidden mark(s) \"~\" in the text, the first on this line; "
                                  "a volume shows no tilde");
  if (stats.folded > 0)
    result_.notes.push_back(shownName_ + ": folded " + std::to_string(stats.folded) +
                            " character(s) to plain forms");
}

}  // namespace

PackResult PackManuscript(std::string_view bytes, std::string_view fileName,
                          const PackOptions& options) {
  return Packer(fileName, options).Run(bytes);
}

// The lines go straight to PackLine: plainText and the import it leads to are not consulted, while
// strict and encoding still apply.
PackResult PackSourceLines(std::span<const SourceLine> lines, std::string_view fileName,
                           const PackOptions& options) {
  return Packer(fileName, options).Run(lines);
}

}  // namespace reader

namespace reader {

// Names match exactly and in lower case: "UTF-8" gives nothing, and it is left to the caller to
// report that.
std::optional<SourceEncoding> ParseEncodingName(std::string_view name) {
  if (name == "utf-8" || name == "utf8") return SourceEncoding::kUtf8;
  if (name == "cp1252") return SourceEncoding::kCp1252;
  if (name == "latin1") return SourceEncoding::kLatin1;
  if (name == "cp437") return SourceEncoding::kCp437;
  if (name == "utf-16le") return SourceEncoding::kUtf16Le;
  if (name == "utf-16be") return SourceEncoding::kUtf16Be;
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
