#include <algorithm>
#include <cstring>

#include "manuscript/line_bytes.h"
#include "manuscript/volume.h"

namespace reader {

// One pass over the stored bytes: every byte copies its 8-byte table slot into the buffer and
// advances by its decoded length, so tabs, phrases, kept and dropped markup cost the same. The
// buffer has room for a slot behind the 255th character; the text is cut at 255.
void DecodeLineText(const Volume& volume, ReaderState& state, uint16_t n, std::string& text,
                    bool keepMarkup) {
  text.clear();
  text.reserve(kMaxLineText);
  if (n == 0 || n > state.lineCount) return;
  const StoredLine line = LocateLine(volume, state, n);
  const ByteEntry* table = ByteTableFor(line.phraseMode, keepMarkup).data();

  char buffer[kMaxLineText + sizeof(ByteEntry::text)];
  char* out = buffer;
  char* const limit = buffer + kMaxLineText;
  for (const uint8_t* p = line.begin; p < line.end && out < limit; ++p) {
    const uint8_t b = *p;
    if (b == kLineEnd) break;
    const ByteEntry& entry = table[b];
    std::memcpy(out, entry.text, sizeof entry.text);
    out += entry.textLength;
  }
  text.assign(buffer, std::min<size_t>(static_cast<size_t>(out - buffer), kMaxLineText));
}

}  // namespace reader
