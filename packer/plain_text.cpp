#include "packer/plain_text.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

#include "volume/manuscript_header.h"

namespace reader {

namespace {

using header_layout::kMenuEntryCapacity;
using header_layout::kShortTitleCapacity;

// The chapter headings of a Gutenberg text: "CHAPTER I", "Chapter 12", "BOOK ONE: 1805",
// "CANTO III", "STAVE ONE", "PREFACE", "FIRST EPILOGUE: 1813 - 20".
constexpr std::u16string_view kChapterHeadings =
    u"^\\s*(((CHAPTER|Chapter|BOOK|Book|PART|Part|CANTO|Canto|VOLUME|Volume|STAVE|Stave|LETTER|"
    u"Letter|ACT|Act)\\s+([IVXLCDM]+|[0-9]+|[A-Z][A-Za-z]+)\\b)|"
    u"((FIRST |SECOND |THIRD )?(PREFACE|INTRODUCTION|PROLOGUE|EPILOGUE|CONCLUSION|APPENDIX)\\b))"
    u"[^a-z]{0,40}$";

icu::UnicodeString Unicode(std::u32string_view chars) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(chars.data()),
                                       static_cast<int32_t>(chars.size()));
}

std::unique_ptr<icu::RegexPattern> Compile(const icu::UnicodeString& pattern, std::string* error) {
  UParseError where{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(pattern, 0, where, status));
  if (U_FAILURE(status)) {
    if (error)
      *error = std::string(u_errorName(status)) + " at " + std::to_string(where.offset + 1);
    return nullptr;
  }
  return compiled;
}

std::u32string Trimmed(std::u32string_view chars) {
  const size_t begin = chars.find_first_not_of(U" \t");
  if (begin == std::u32string_view::npos) return {};
  const size_t end = chars.find_last_not_of(U" \t");
  return std::u32string(chars.substr(begin, end - begin + 1));
}

bool IsBlank(std::u32string_view chars) {
  return chars.find_first_not_of(U" \t") == std::u32string_view::npos;
}

std::u32string Cut(std::u32string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return Trimmed(text);
}

class Importer {
 public:
  Importer(const PlainTextOptions& options, std::string_view shownName) : shownName_(shownName) {
    const icu::UnicodeString pattern =
        options.sections.empty() ? icu::UnicodeString(kChapterHeadings.data(),
                                                      static_cast<int32_t>(kChapterHeadings.size()))
                                 : icu::UnicodeString::fromUTF8(options.sections);
    heading_ = Compile(pattern, nullptr);
  }

  bool IsHeading(std::u32string_view chars) const {
    if (!heading_ || IsBlank(chars)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = Unicode(chars);
    std::unique_ptr<icu::RegexMatcher> matcher(heading_->matcher(text, status));
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
  }

  // The body's lines with sections before their headings.
  void Body(const std::vector<SourceLine>& lines, size_t begin, size_t end) {
    for (size_t i = begin; i < end;) {
      if (!IsHeading(lines[i].chars)) {
        Text(lines[i++]);
        continue;
      }
      // The run of headings with only empty lines between.
      std::vector<size_t> run{i};
      size_t next = i + 1;
      for (size_t k = next; k < end; ++k) {
        if (IsBlank(lines[k].chars)) continue;
        if (!IsHeading(lines[k].chars)) break;
        run.push_back(k);
        next = k + 1;
      }
      // The last heading of a run is followed by text: it starts a section, named with the
      // heading before it when that is of another kind (a book's before its first chapter's).
      // A longer run is a table of contents, and its last heading starts a section only when
      // the contents list it (the first chapter after them) or it does not come again later.
      const size_t last = run.back();
      const bool pair = run.size() >= 2 &&
                        FirstWord(lines[run[run.size() - 2]].chars) != FirstWord(lines[last].chars);
      const bool contents = run.size() > (pair ? 2u : 1u);
      size_t first = next;  // the first line of the section, if one starts
      std::u32string name = Trimmed(lines[last].chars);
      if (!contents || Listed(lines, run) || !ComesAgain(lines, last, end)) {
        first = pair ? run[run.size() - 2] : last;
        if (pair) name = Trimmed(lines[first].chars) + U" " + name;
      }
      for (size_t k = i; k < next; ++k) {
        if (k == first)
          Directive(lines[k].number,
                    U"@section " + Cut(name, static_cast<size_t>(kMenuEntryCapacity)));
        Text(lines[k]);
      }
      i = next;
    }
  }

  // Whether the heading at `at` stands again as a line before `end`.
  static bool ComesAgain(const std::vector<SourceLine>& lines, size_t at, size_t end) {
    const std::u32string text = Trimmed(lines[at].chars);
    for (size_t k = at + 1; k < end; ++k)
      if (Trimmed(lines[k].chars) == text) return true;
    return false;
  }
  // Whether the last heading of the run stands before in the run.
  static bool Listed(const std::vector<SourceLine>& lines, const std::vector<size_t>& run) {
    const std::u32string text = Trimmed(lines[run.back()].chars);
    for (size_t k = 0; k + 1 < run.size(); ++k)
      if (Trimmed(lines[run[k]].chars) == text) return true;
    return false;
  }
  static std::u32string FirstWord(std::u32string_view chars) {
    const std::u32string text = Trimmed(chars);
    return text.substr(0, text.find_first_of(U" \t"));
  }

  void Text(const SourceLine& line) {
    SourceLine text = line;
    if (!text.chars.empty() && text.chars[0] == '@') text.chars.insert(0, 1, U'@');
    out_.lines.push_back(std::move(text));
  }
  void Directive(int number, std::u32string chars) {
    out_.lines.push_back({number, std::move(chars)});
  }
  void Warning(int line, const std::string& what) {
    out_.warnings.push_back(shownName_ + ":" + std::to_string(line) + ": warning: " + what);
  }

  ImportedText Take() { return std::move(out_); }

 private:
  std::string shownName_;
  std::unique_ptr<icu::RegexPattern> heading_;
  ImportedText out_;
};

std::optional<size_t> FindLine(const std::vector<SourceLine>& lines, std::u32string_view start,
                               size_t from) {
  for (size_t i = from; i < lines.size(); ++i)
    if (std::u32string_view(lines[i].chars).starts_with(start)) return i;
  return std::nullopt;
}

}  // namespace

std::string CheckSectionPattern(std::string_view pattern) {
  std::string error;
  if (Compile(icu::UnicodeString::fromUTF8(pattern), &error)) return {};
  return "the pattern is not a regular expression (" + error + ")";
}

ImportedText ImportPlainText(std::vector<SourceLine> lines, const PlainTextOptions& options,
                             std::string_view shownName) {
  Importer importer(options, shownName);
  if (!options.gutenberg) {
    importer.Body(lines, 0, lines.size());
    return importer.Take();
  }
  const std::optional<size_t> start = FindLine(lines, U"*** START OF", 0);
  const std::optional<size_t> end = FindLine(lines, U"*** END OF", start ? *start + 1 : 0);
  const size_t bodyBegin = start ? *start + 1 : 0;
  const size_t bodyEnd = end ? *end : lines.size();
  if (!start) importer.Warning(1, "no \"*** START OF\" line: the whole file is taken as the book");
  for (size_t i = 0; i < bodyBegin; ++i) {
    const std::u32string_view line = lines[i].chars;
    if (!line.starts_with(U"Title:")) continue;
    const std::u32string title = Trimmed(line.substr(6));
    if (title.size() > static_cast<size_t>(kShortTitleCapacity))
      importer.Warning(lines[i].number, "the title is cut to " +
                                            std::to_string(kShortTitleCapacity) + " characters");
    importer.Directive(lines[i].number,
                       U"@title " + Cut(title, static_cast<size_t>(kShortTitleCapacity)));
    break;
  }
  importer.Body(lines, bodyBegin, bodyEnd);
  // The header and the licence, so that the volume carries them.
  if (bodyBegin > 0 || bodyEnd < lines.size()) {
    importer.Directive(lines[bodyBegin > 0 ? 0 : bodyEnd].number, U"@section Licence");
    for (size_t i = 0; i < bodyBegin; ++i) importer.Text(lines[i]);
    for (size_t i = bodyEnd; i < lines.size(); ++i) importer.Text(lines[i]);
  }
  return importer.Take();
}

}  // namespace reader
