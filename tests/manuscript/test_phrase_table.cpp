// A stand-in phrase table for these tests until the shared table is part of the library; it
// holds the entries the tests rely on.
#include "manuscript/phrase_table.h"

namespace reader {

namespace {
constexpr std::array<PhraseSlot, 128> MakeTable() {
  std::array<PhraseSlot, 128> t{};
  for (auto& slot : t) slot = PhraseSlot{2, {'q', 'z', 0, 0, 0}};
  t[0x7F - 0x7F] = PhraseSlot{4, {' ', 't', 'h', 'e', 0}};
  t[0x80 - 0x7F] = PhraseSlot{3, {'a', 'n', 'd', 0, 0}};
  t[0x90 - 0x7F] = PhraseSlot{5, {'o', 'u', 'g', 'h', 't'}};
  t[0x9C - 0x7F] = PhraseSlot{1, {static_cast<char>(0x9C), 0, 0, 0, 0}};
  t[0xFE - 0x7F] = PhraseSlot{2, {'g', 'e', 0, 0, 0}};
  return t;
}
}  // namespace

const std::array<PhraseSlot, 128> kPhraseTable = MakeTable();

}  // namespace reader
