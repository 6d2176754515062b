#include "volume/section_lookup.h"

namespace reader {

// A line before the first section counts as part of section 1; with no sections the whole
// volume is one range.
uint16_t SectionFirstLine(const Volume& volume, const VolumeView& /*state*/, uint16_t line) {
  const ManuscriptHeader& h = volume.header;
  const int count = h.sectionCount();
  if (count == 0) return 1;
  if (line < h.sectionStart(1)) return h.sectionStart(1);
  for (int k = 1; k <= count - 1; ++k) {
    if (h.sectionStart(k) <= line && line < h.sectionStart(k + 1)) return h.sectionStart(k);
  }
  return h.sectionStart(count);
}

uint16_t SectionLastLine(const Volume& volume, const VolumeView& state, uint16_t line) {
  const ManuscriptHeader& h = volume.header;
  const int count = h.sectionCount();
  if (count == 0) return state.lineCount;
  if (line < h.sectionStart(1)) {
    return count >= 2 ? static_cast<uint16_t>(h.sectionStart(2) - 1) : state.lineCount;
  }
  for (int k = 1; k <= count - 1; ++k) {
    if (h.sectionStart(k + 1) > line) return static_cast<uint16_t>(h.sectionStart(k + 1) - 1);
  }
  return state.lineCount;
}

}  // namespace reader
