/*
 * Copies one scheme's three attributes into the reader state, clamping the number so that the
 * table index stays valid.
 */
#include "ui/colour_schemes.h"

#include <algorithm>

#include "ui/reader.h"

namespace reader {

void ApplyColourScheme(Reader& r, uint8_t number) {
  const ColourScheme& scheme = kColourSchemes[std::min<int>(number, kLastColourScheme)];
  r.state.textAttr = scheme.textAttr;
  r.state.highlightAttr = scheme.highlightAttr;
  r.state.barAttr = scheme.barAttr;
}

}  // namespace reader
