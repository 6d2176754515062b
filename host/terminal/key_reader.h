#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/terminal/key_decoder.h"
#include "host/terminal/key_input_source.h"

namespace reader {

// Turns the terminal's input events into the program's keys: joins UTF-8 sequences byte by
// byte (also across reads), makes Esc plus a character an Alt-key, and drops key sequences
// the terminal's entry does not name. Iterative, with a fixed state: any input, however long,
// takes the same stack and memory.
class KeyReader {
 public:
  using Sink = std::function<void(const KeyDecoder::Result&)>;

  explicit KeyReader(KeyDecoder decoder = {}, bool utf8 = true) : decoder_(decoder), utf8_(utf8) {}

  // Reads every event the source has now and hands each decoded key, mouse event or suspend to
  // sink in order. A UTF-8 sequence cut off at the end waits for the next read; an Esc or a key
  // sequence cut off there is complete (the source has waited the escape delay). True when any
  // event was read.
  bool ReadAvailable(KeyInputSource& source, const Sink& sink);

 private:
  enum class Escape {
    kNone,
    kEsc,  // Esc: the next character makes an Alt-key, or nothing
    kSs3,  // Esc O: one final character
    kCsi,  // Esc [: parameter bytes up to a final byte
  };

  // One character (a code point) or function key, through the escape state.
  void Feed(bool functionKey, uint32_t code, const Sink& sink);
  // A mouse report, with its event where the program uses it (or bytes dropped: none).
  void FeedMouse(const std::optional<MouseEvent>& mouse, const Sink& sink);
  // A byte of the terminal's character stream; a code point to Feed when one is complete.
  void FeedByte(uint8_t byte, const Sink& sink);
  // The read ran dry: an Esc or a sequence waiting ends here.
  void Flush(const Sink& sink);

  KeyDecoder decoder_;
  bool utf8_;
  Escape escape_ = Escape::kNone;
  uint32_t partial_ = 0;  // the code point so far of a UTF-8 sequence
  int needed_ = 0;        // its continuation bytes still to come
  uint8_t low_ = 0x80;    // the range of its next continuation byte
  uint8_t high_ = 0xBF;
};

}  // namespace reader
