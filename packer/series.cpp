#include "packer/series.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <utility>

#include "host/shown_text.h"
#include "packer/directives.h"
#include "packer/pack_lines.h"
#include "packer/plain_text.h"
#include "packer/source_text.h"
#include "volume/manuscript_header.h"

namespace reader {

namespace {

using namespace header_layout;

// The most volumes a series is taken to have had when its old volumes are looked for: more than
// any manuscript the packer reads makes (64 MB).
constexpr int kMaxSeriesVolumes = 999;

// As for one volume: the first 100 errors are shown.
constexpr size_t kMaxErrors = 100;

int CountLines(std::string_view bytes, SourceEncoding encoding) {
  SourceLines lines(bytes, encoding);
  for (SourceLine line; lines.Next(line);) {
  }
  return lines.count();
}

bool IsBlank(std::u32string_view line) {
  return line.find_first_not_of(U" \t") == std::u32string_view::npos;
}

// Where a unit's cut falls: at a section start, at an empty line, or (with @wrap, where a
// manuscript line is a paragraph) at any line.
enum class Cut { kSection, kEmptyLine, kLine };

// Lines [begin, end) of the manuscript that may open a volume. A unit that starts in the middle
// of a section names that section's @section line, which opens the volume again.
struct Unit {
  int begin;
  int end;
  int sectionLine = -1;
  Cut cut = Cut::kSection;
  // As packed alone (the repeated @section included).
  int lines = 0;
  int sections = 0;
  long packedBytes = 0;
};

struct Part {
  size_t firstUnit;
  size_t endUnit;
  PackResult packed;
};

class SeriesPacker {
 public:
  // `wrapped`: @wrap is on, so that every manuscript line is a paragraph.
  SeriesPacker(std::string_view bytes, std::string_view fileName, const PackOptions& options,
               bool wrapped)
      : lines_(DecodeSourceText(bytes, options.encoding).lines),
        fileName_(fileName),
        shownName_(ShownFileName(fileName)),
        options_(options),
        wrapped_(wrapped) {
    if (options.plainText()) {
      ImportedText imported =
          ImportPlainText(std::move(lines_), {options.gutenberg, options.sections}, shownName_);
      lines_ = std::move(imported.lines);
      result_.warnings = std::move(imported.warnings);
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
      // An unknown directive goes with the header, so that its error is reported once.
      const LineRole role = RoleOf(lines_[i].chars);
      roles_.push_back(role == LineRole::kUnknown ? LineRole::kHeader : role);
      if (roles_.back() == LineRole::kHeader) header_.push_back(static_cast<int>(i));
    }
  }

  SeriesResult Run(long folded);

 private:
  void Error(int line, const std::string& what) {
    AddErrors({shownName_ + ":" + std::to_string(line) + ": " + what});
  }
  // Adds the errors not yet given (the header's faults come with every part), the first
  // kMaxErrors of them.
  void AddErrors(const std::vector<std::string>& errors) {
    const std::string tooMany = shownName_ + ": too many errors; the rest are not shown";
    for (const std::string& error : errors) {
      if (TooManyErrors()) return;
      if (error == tooMany || !seenErrors_.insert(error).second) continue;
      result_.errors.push_back(result_.errors.size() == kMaxErrors ? tooMany : error);
    }
  }
  bool TooManyErrors() const { return result_.errors.size() > kMaxErrors; }
  // The manuscript line number of line `index` (a plain text's lines are its file's lines).
  int Number(int index) const { return lines_[static_cast<size_t>(index)].number; }
  bool HasText(int begin, int end) const;
  std::vector<Unit> SectionUnits() const;
  std::vector<Unit> CutUnit(const Unit& unit, Cut cut) const;
  PackResult Pack(size_t firstUnit, size_t endUnit) const;
  void MeasureUnits();
  bool Fits(size_t firstUnit, size_t endUnit, std::optional<PackResult>& fitting);
  size_t LongestPartFrom(size_t firstUnit, std::optional<PackResult>& fitting);
  double Fill(size_t firstUnit, size_t endUnit) const;
  bool StartsWithHeading(size_t unit) const;
  std::vector<size_t> CutsWithin(double limit, size_t count) const;
  std::vector<Part> EvenParts(size_t count);
  void MarkPart(std::vector<uint8_t>& image, int part, int count) const;
  void TooLargeAlone(const Unit& unit);

  std::vector<SourceLine> lines_;
  std::string fileName_;
  std::string shownName_;  // the file name as messages show it
  PackOptions options_;
  std::vector<LineRole> roles_;
  std::vector<int> header_;  // the lines of the header directives
  std::vector<Unit> units_;
  // The units' figures added up: sums_[k] for the units before k (a unit that opens in the
  // middle of a section without that section).
  struct Figures {
    long lines = 0, sections = 0, bytes = 0;
  };
  std::vector<Figures> sums_;
  std::string title_;  // code page 437, as one volume of the manuscript carries it
  int sectionLimit_ = kMaxMenuEntries;
  bool wrapped_;
  SeriesResult result_;
  std::unordered_set<std::string> seenErrors_;
};

bool SeriesPacker::HasText(int begin, int end) const {
  for (int i = begin; i < end; ++i)
    if (roles_[static_cast<size_t>(i)] == LineRole::kText) return true;
  return false;
}

// One unit per section, the lines before the first section one more (when they hold text).
std::vector<Unit> SeriesPacker::SectionUnits() const {
  const int count = static_cast<int>(lines_.size());
  std::vector<Unit> units;
  int begin = 0;
  for (int i = 0; i < count; ++i) {
    if (roles_[static_cast<size_t>(i)] != LineRole::kSection || !HasText(begin, i)) continue;
    units.push_back({begin, i});
    begin = i;
  }
  units.push_back({begin, count});
  return units;
}

// The unit cut before every text line that follows an empty line (kEmptyLine) or before every
// text line that is not empty (kLine).
std::vector<Unit> SeriesPacker::CutUnit(const Unit& unit, Cut cut) const {
  const int sectionLine =
      roles_[static_cast<size_t>(unit.begin)] == LineRole::kSection ? unit.begin : unit.sectionLine;
  std::vector<Unit> units;
  int begin = unit.begin;
  bool afterEmpty = false;
  for (int i = unit.begin; i < unit.end; ++i) {
    if (roles_[static_cast<size_t>(i)] != LineRole::kText) continue;
    const bool blank = IsBlank(lines_[static_cast<size_t>(i)].chars);
    if (!blank && (afterEmpty || cut == Cut::kLine) && HasText(begin, i)) {
      units.push_back({begin, i, units.empty() ? unit.sectionLine : sectionLine, cut});
      begin = i;
    }
    afterEmpty = blank;
  }
  units.push_back({begin, unit.end, units.empty() ? unit.sectionLine : sectionLine, cut});
  return units;
}

// The units [firstUnit, endUnit) packed as one volume with every header directive, the lines
// in the manuscript's order (a directive may stand anywhere) and numbered as there.
PackResult SeriesPacker::Pack(size_t firstUnit, size_t endUnit) const {
  std::vector<int> chosen = header_;
  if (int line = units_[firstUnit].sectionLine; line >= 0) chosen.push_back(line);
  for (int i = units_[firstUnit].begin; i < units_[endUnit - 1].end; ++i)
    if (roles_[static_cast<size_t>(i)] != LineRole::kHeader) chosen.push_back(i);
  std::sort(chosen.begin(), chosen.end());
  std::vector<SourceLine> lines;
  lines.reserve(chosen.size());
  for (int i : chosen) lines.push_back(lines_[static_cast<size_t>(i)]);
  return PackSourceLines(lines, fileName_, options_);
}

void SeriesPacker::TooLargeAlone(const Unit& unit) {
  int first = unit.begin, last = unit.end - 1;
  while (roles_[static_cast<size_t>(first)] != LineRole::kText) ++first;
  while (roles_[static_cast<size_t>(last)] != LineRole::kText) --last;
  first = Number(first);
  last = Number(last);
  std::string where;
  if (unit.sectionLine >= 0 || roles_[static_cast<size_t>(unit.begin)] == LineRole::kSection)
    where = " (in the section at line " +
            std::to_string(Number(unit.sectionLine >= 0 ? unit.sectionLine : unit.begin)) + ")";
  if (unit.cut == Cut::kLine)
    Error(first, "the line" + where +
                     " does not fit one volume on its own when it is wrapped; break it into "
                     "shorter lines");
  else
    Error(first, "the paragraph of lines " + std::to_string(first) + " to " + std::to_string(last) +
                     where +
                     " does not fit one volume on its own; an empty line in it lets the series "
                     "cut it there");
}

// Packs every unit alone: that finds every fault of the manuscript other than its length, gives
// the figures that bound a volume's units, and cuts a section too large for one volume into its
// paragraphs.
void SeriesPacker::MeasureUnits() {
  std::vector<Unit> pending = SectionUnits();
  std::reverse(pending.begin(), pending.end());
  bool firstMeasured = true;
  while (!pending.empty() && !TooManyErrors()) {
    Unit unit = pending.back();
    pending.pop_back();
    units_.push_back(unit);
    PackResult packed = Pack(units_.size() - 1, units_.size());
    if (!packed.ok()) {
      units_.pop_back();
      if (!packed.tooLarge) {
        AddErrors(packed.errors);
      } else if (unit.cut != Cut::kLine && (unit.cut == Cut::kSection || wrapped_)) {
        std::vector<Unit> pieces =
            CutUnit(unit, unit.cut == Cut::kSection ? Cut::kEmptyLine : Cut::kLine);
        pending.insert(pending.end(), pieces.rbegin(), pieces.rend());
      } else {
        AddErrors(packed.errors);
        TooLargeAlone(unit);
      }
      continue;
    }
    Unit& measured = units_.back();
    measured.lines = packed.stats.lines;
    measured.sections = packed.stats.sections;
    measured.packedBytes = packed.stats.packedBytes;
    if (firstMeasured) {
      firstMeasured = false;
      title_ = ManuscriptHeader(packed.image.data()).shortTitle();
    }
    // A volume with the contents menu off names no entries but still has sections.
    if (packed.stats.sections > 0 && ManuscriptHeader(packed.image.data()).menuEntryCount() == 0)
      sectionLimit_ = kMaxSections;
  }
}

// Packs the units [firstUnit, endUnit) as one volume; `fitting` takes the volume when it fits.
bool SeriesPacker::Fits(size_t firstUnit, size_t endUnit, std::optional<PackResult>& fitting) {
  PackResult packed = Pack(firstUnit, endUnit);
  if (!packed.ok()) {
    if (!packed.tooLarge) AddErrors(packed.errors);
    return false;
  }
  fitting = std::move(packed);
  return true;
}

// The end of the longest run of units from firstUnit that one volume holds. The units' figures
// added up bound it from above (a volume also loses the ends of its blocks); packing finds it.
// `fitting` takes the volume of those units.
size_t SeriesPacker::LongestPartFrom(size_t firstUnit, std::optional<PackResult>& fitting) {
  const long capacity = static_cast<long>(kMaxBlocks) * static_cast<long>(kTextBlockSize);
  int lines = units_[firstUnit].lines;
  int sections = units_[firstUnit].sections;
  long bytes = units_[firstUnit].packedBytes;
  size_t end = firstUnit + 1;
  for (; end < units_.size(); ++end) {
    const Unit& next = units_[end];
    lines += next.lines;
    sections += next.sections - (next.sectionLine >= 0 ? 1 : 0);
    bytes += next.packedBytes;
    if (lines > kMaxLines || sections > sectionLimit_ || bytes > capacity) break;
  }
  if (Fits(firstUnit, end, fitting) || end == firstUnit + 1) return end;
  // firstUnit + 1 fits (measured alone), `end` does not: step back in growing strides, then
  // halve the gap.
  size_t fits = firstUnit + 1;
  size_t fails = end;
  for (size_t stride = 1; fails - fits > 1;) {
    const size_t probe = fails - std::min(stride, fails - fits - 1);
    if (Fits(firstUnit, probe, fitting)) {
      fits = probe;
      break;
    }
    fails = probe;
    stride *= 2;
  }
  while (fails - fits > 1) {
    const size_t probe = fits + (fails - fits) / 2;
    (Fits(firstUnit, probe, fitting) ? fits : fails) = probe;
  }
  if (!fitting) Fits(firstUnit, fits, fitting);
  return fits;
}

// How full a run of units makes a volume, as their figures add up: the largest share of a
// volume's lines, sections or text bytes that they take.
double SeriesPacker::Fill(size_t firstUnit, size_t endUnit) const {
  const long capacity = static_cast<long>(kMaxBlocks) * static_cast<long>(kTextBlockSize);
  const Figures& first = sums_[firstUnit];
  const Figures& end = sums_[endUnit];
  // A unit that opens in the middle of a section counts that section once more on its own.
  const long sections = end.sections - first.sections + (units_[firstUnit].sectionLine >= 0);
  return std::max({static_cast<double>(end.lines - first.lines) / kMaxLines,
                   static_cast<double>(sections) / sectionLimit_,
                   static_cast<double>(end.bytes - first.bytes) / static_cast<double>(capacity)});
}

// A unit that starts with a line like a heading: short, in capitals, after an empty line.
bool SeriesPacker::StartsWithHeading(size_t unit) const {
  if (units_[unit].cut != Cut::kEmptyLine) return false;
  const int begin = units_[unit].begin;
  if (begin == 0 || !IsBlank(lines_[static_cast<size_t>(begin - 1)].chars)) return false;
  const std::u32string& line = lines_[static_cast<size_t>(begin)].chars;
  if (line.size() > kMenuEntryCapacity) return false;
  bool capital = false;
  for (const char32_t c : line) {
    if (u_islower(static_cast<UChar32>(c))) return false;
    capital = capital || u_isupper(static_cast<UChar32>(c));
  }
  return capital;
}

// The ends of `count` parts from the units, each part filled to at most `limit` (Fill), cut
// before a heading rather than just after it; empty when `count` parts do not take them all.
std::vector<size_t> SeriesPacker::CutsWithin(double limit, size_t count) const {
  std::vector<size_t> ends;
  for (size_t first = 0; first < units_.size();) {
    if (ends.size() == count) return {};
    size_t end = first + 1;
    while (end < units_.size() && Fill(first, end + 1) <= limit) ++end;
    // A heading that would close this volume opens the next instead.
    if (end < units_.size() && end - first > 1 && StartsWithHeading(end - 1)) --end;
    ends.push_back(end);
    first = end;
  }
  return ends;
}

// The most even cutting into `count` volumes: the least fill of the fullest volume that still
// takes `count` volumes, found by halving; each volume packed to be sure it fits (the figures
// do not count the ends of the text blocks). Empty when it does not pack.
std::vector<Part> SeriesPacker::EvenParts(size_t count) {
  sums_.assign(1, Figures{});
  for (const Unit& unit : units_) {
    Figures next = sums_.back();
    next.lines += unit.lines;
    next.sections += unit.sections - (unit.sectionLine >= 0);
    next.bytes += unit.packedBytes;
    sums_.push_back(next);
  }
  double low = 0.0, high = 1.0;
  for (int step = 0; step < 24; ++step) {
    const double middle = (low + high) / 2;
    (CutsWithin(middle, count).empty() ? low : high) = middle;
  }
  const std::vector<size_t> ends = CutsWithin(high, count);
  if (ends.size() != count) return {};
  std::vector<Part> parts;
  size_t first = 0;
  for (const size_t end : ends) {
    std::optional<PackResult> fitting;
    if (!Fits(first, end, fitting)) return {};
    parts.push_back({first, end, std::move(*fitting)});
    first = end;
  }
  return parts;
}

// The volume's title gets its part number, and its information box the line "Part 2 of 3"
// while there is room for it.
void SeriesPacker::MarkPart(std::vector<uint8_t>& image, int part, int count) const {
  ManuscriptHeader header(image.data());
  header.setShortTitle(SeriesTitle(title_, part, count));
  if (const int info = header.infoLineCount() + 1; info <= kMaxInfoLines) {
    header.setInfoLineCount(static_cast<uint8_t>(info));
    header.setInfoLine(info, "Part " + std::to_string(part) + " of " + std::to_string(count));
  }
  header.CopyTo(image.data());
}

SeriesResult SeriesPacker::Run(long folded) {
  MeasureUnits();
  if (!result_.ok()) return std::move(result_);

  std::vector<Part> parts;
  for (size_t first = 0; first < units_.size();) {
    std::optional<PackResult> fitting;
    const size_t end = LongestPartFrom(first, fitting);
    if (!result_.ok()) return std::move(result_);
    if (!fitting) {  // cannot be: every unit fits alone
      Error(Number(units_[first].begin), "this part of the series does not pack");
      return std::move(result_);
    }
    parts.push_back({first, end, std::move(*fitting)});
    first = end;
  }
  if (parts.size() > 1) {
    std::vector<Part> even = EvenParts(parts.size());
    if (!result_.ok()) return std::move(result_);
    if (!even.empty()) parts = std::move(even);
  }

  const int count = static_cast<int>(parts.size());
  std::unordered_set<std::string> seenWarnings;
  for (int k = 0; k < count; ++k) {
    Part& part = parts[static_cast<size_t>(k)];
    for (const std::string& warning : part.packed.warnings)
      if (seenWarnings.insert(warning).second) result_.warnings.push_back(warning);
    SeriesVolume volume;
    volume.image = std::move(part.packed.image);
    MarkPart(volume.image, k + 1, count);
    volume.stats = part.packed.stats;
    volume.firstSourceLine = k == 0 ? 1 : Number(units_[part.firstUnit].begin);
    volume.lastSourceLine =
        k + 1 == count ? lines_.back().number : Number(units_[part.endUnit].begin) - 1;
    result_.volumes.push_back(std::move(volume));
  }
  if (folded > 0)
    result_.notes.push_back(shownName_ + ": folded " + std::to_string(folded) +
                            " character(s) to plain forms");
  result_.title = title_;
  return std::move(result_);
}

}  // namespace

std::string SeriesTitle(std::string_view title, int part, int count) {
  const std::string number = std::to_string(part) + "/" + std::to_string(count);
  const size_t room = static_cast<size_t>(kShortTitleCapacity) - number.size() - 1;
  std::string cut(title.substr(0, std::min(title.size(), room)));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut.empty() ? number : cut + " " + number;
}

SeriesResult PackSeries(std::string_view bytes, std::string_view fileName,
                        const PackOptions& options) {
  PackResult whole = PackManuscript(bytes, fileName, options);
  // Characters that cannot be stored are reported for the whole manuscript, each once.
  if (whole.characterFaults)
    std::erase_if(whole.errors, [&](const std::string& error) {
      return std::find(whole.capacityErrors.begin(), whole.capacityErrors.end(), error) !=
             whole.capacityErrors.end();
    });
  if (whole.ok() || !whole.tooLarge || whole.characterFaults) {
    SeriesResult result;
    result.errors = std::move(whole.errors);
    result.warnings = std::move(whole.warnings);
    result.notes = std::move(whole.notes);
    if (result.ok()) {
      SeriesVolume volume;
      volume.image = std::move(whole.image);
      volume.stats = whole.stats;
      volume.firstSourceLine = 1;
      volume.lastSourceLine = CountLines(bytes, options.encoding);
      result.title = ManuscriptHeader(volume.image.data()).shortTitle();
      result.volumes.push_back(std::move(volume));
    }
    return result;
  }
  return SeriesPacker(bytes, fileName, options, whole.wrap > 0).Run(whole.stats.folded);
}

bool IsSeriesVolume(std::span<const uint8_t> image, std::string_view title, int part) {
  if (image.size() < kSize || (image.size() - kSize) % kTextBlockSize != 0) return false;
  const ManuscriptHeader header(image.data());
  const size_t blocks = (image.size() - kSize) / kTextBlockSize;
  if (blocks == 0 || blocks > static_cast<size_t>(kMaxBlocks) || header.blockCount() != blocks)
    return false;
  const std::string shown = header.shortTitle();
  for (int count = part; count <= kMaxSeriesVolumes; ++count)
    if (shown == SeriesTitle(title, part, count)) return true;
  return false;
}

std::string FormatSeriesStats(const SeriesResult& series) {
  std::string out = "volumes: " + std::to_string(series.volumes.size()) + "\n";
  for (size_t k = 0; k < series.volumes.size(); ++k) {
    const SeriesVolume& volume = series.volumes[k];
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.3f", volume.stats.ratio());
    out += "volume " + std::to_string(k + 1) + ": manuscript lines " +
           std::to_string(volume.firstSourceLine) + " to " + std::to_string(volume.lastSourceLine) +
           ", lines " + std::to_string(volume.stats.lines) + ", sections " +
           std::to_string(volume.stats.sections) + ", blocks " +
           std::to_string(volume.stats.blocks) + ", ratio " + ratio + "\n";
  }
  return out;
}

}  // namespace reader
