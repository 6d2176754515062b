#pragma once

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/console_backend.h"
#include "host/terminal/key_input_source.h"
#include "host/terminal/key_sequences.h"
#include "host/terminal/terminal_key.h"
#include "host/terminal/terminal_mouse.h"

namespace reader {

// The bytes the terminal sent that are not delivered yet, turned into input events: the key of
// the longest sequence the entry names that begins them, a mouse report as its event, else
// their first byte on its own. Where they begin a longer sequence, or end inside a mouse report,
// the rest is awaited for the escape delay through readMore(timeoutMs), which appends what the
// terminal sends in that time and says whether anything came; what does not come in time is
// delivered as it stands (a report cut off is dropped with what came of it). What comes later
// and continues a sequence or report so cut (over a slow link: "ESC [ 6", then "~") is its tail:
// dropped, never typed.
//
// What the terminal sends that is no key is dropped here too: a control sequence that no key
// of the entry begins ("ESC [", parameter and intermediate bytes, a final byte; a malformed or
// cut mouse report) up to its final byte, however late that comes; and a control string (OSC,
// DCS, PM or APC: an answer to something that asked the terminal) up to its end, BEL or ST,
// with a tail that comes later and ends it.
class TerminalKeyBytes {
 public:
  static constexpr int kDefaultEscapeDelayMs = 50;
  // The escape delay of the environment's ESCDELAY (milliseconds) as curses programs read it:
  // a whole number 0 or more in C's notation (decimal, 0x hexadecimal, 0 octal); else the
  // default.
  static int EscapeDelayFrom(const char* value) {
    if (value == nullptr) return kDefaultEscapeDelayMs;
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(value, &end, 0);
    if (end == value || *end != '\0' || errno != 0 || ms < 0 || ms > INT_MAX) {
      return kDefaultEscapeDelayMs;
    }
    return static_cast<int>(ms);
  }
  void SetEscapeDelay(int ms) { escapeDelayMs_ = ms; }
  // The terminal's 8-bit controls are bytes of their own (a single-byte locale): 0x90, 0x9D,
  // 0x9E and 0x9F begin a control string and 0x9C ends one. In UTF-8 they are continuation
  // bytes.
  void SetEightBitControls(bool on) { eightBit_ = on; }

  // A control string is skipped up to this many bytes; what comes after is read as keys, so
  // that a string that never ends cannot take the keyboard away.
  static constexpr size_t kLongestControlString = size_t{1} << 20;

  void Append(const char* bytes, size_t size) {
    pending_.erase(0, at_);
    cutEnd_ = cutEnd_ > at_ ? cutEnd_ - at_ : 0;
    at_ = 0;
    pending_.append(bytes, size);
  }
  bool empty() const { return at_ == pending_.size(); }

  // The next event (bytes dropped since the last one are one), or false when no byte is there.
  // The mouse's reports start with the sequence bound to terminal_key::kMouse; without a mouse
  // such a report gives an event without its report read.
  template <class ReadMore>
  bool Next(const KeySequences& keys, const TerminalMouse* mouse, ReadMore&& readMore,
            InputEvent& event) {
    KeySequences::Match match;
    do {
      do {
        if (empty() && !readMore(0)) return TakeDropped(event);
        DropTail(keys, mouse);
        DropStringTail(readMore);
        Skip(readMore);
      } while (empty());
      if (TakeDropped(event)) return true;
      match = keys.Find(Pending());
      while (match.couldGrow && readMore(escapeDelayMs_)) match = keys.Find(Pending());
      if (match.couldGrow) Cut(Pending(), false);
    } while (match.length == 0 && !match.couldGrow && BeginsSkip(readMore));
    if (match.length == 0) {
      event = InputEvent::Byte(static_cast<unsigned char>(Pending()[0]));
      ++at_;
      return true;
    }
    at_ += match.length;
    if (match.code != terminal_key::kMouse) {
      event = InputEvent::Key(match.code);
      return true;
    }
    event = InputEvent::Mouse(std::nullopt);
    if (mouse != nullptr) {
      TerminalMouse::Report report = mouse->Parse(Pending());
      while (!report.complete && !report.tooLong && readMore(escapeDelayMs_)) {
        report = mouse->Parse(Pending());
      }
      if (report.complete) {
        at_ += report.length;
        event.mouse = report.event;
      } else if (mouse->sgr()) {
        skip_ = Skipping::kSequence;  // its body is dropped up to its final byte
      } else {
        Cut(Pending(), true);
        at_ += Pending().size();
      }
    }
    return true;
  }

 private:
  enum class Skipping : uint8_t {
    kNone,
    kSequence,  // a control sequence's parameter and intermediate bytes, up to its final byte
    kString,    // a control string's body, up to BEL or ST
  };

  std::string_view Pending() const { return std::string_view(pending_).substr(at_); }

  // Bytes were dropped since the last event: they are one (read, though no key), so that the
  // reader knows that input came and that an Esc before them stands alone.
  bool TakeDropped(InputEvent& event) {
    if (!dropped_) return false;
    dropped_ = false;
    event = InputEvent::Dropped();
    return true;
  }

  // Whether the bytes begin what is skipped rather than read (no key of the entry begins them):
  // a control sequence, or a control string. Its opener alone, with nothing behind it within
  // the escape delay, stays a key (ESC P is Alt-P).
  template <class ReadMore>
  bool BeginsSkip(ReadMore&& readMore) {
    const auto byte = [this](size_t i) { return static_cast<unsigned char>(pending_[at_ + i]); };
    if (eightBit_ && (byte(0) == 0x90 || (byte(0) >= 0x9D && byte(0) <= 0x9F))) {
      at_ += 1;
      dropped_ = true;
      skip_ = Skipping::kString;
      skipped_ = 0;
      return true;
    }
    if (byte(0) != 0x1B || Pending().size() < 2) return false;
    const bool sequence = byte(1) == '[';
    if (!sequence && byte(1) != ']' && byte(1) != 'P' && byte(1) != '^' && byte(1) != '_') {
      return false;
    }
    if (Pending().size() < 3 && !readMore(escapeDelayMs_)) return false;
    at_ += 2;
    dropped_ = true;
    skip_ = sequence ? Skipping::kSequence : Skipping::kString;
    skipped_ = 0;
    return true;
  }

  // The first bytes that come after a control string cut by the escape delay are its tail where
  // they end it (string bytes, then BEL or ST, within the bound of a string): dropped. Anything
  // else (a key typed, a control byte first) is read as it is.
  template <class ReadMore>
  void DropStringTail(ReadMore&& readMore) {
    if (!stringCut_ || empty()) return;
    stringCut_ = false;
    for (size_t i = 0; skipped_ + i <= kLongestControlString; ++i) {
      if (at_ + i == pending_.size() && !readMore(escapeDelayMs_)) return;
      const auto byte = static_cast<unsigned char>(pending_[at_ + i]);
      size_t end = 0;  // of the tail, with its end
      if (byte == 0x07 || (eightBit_ && byte == 0x9C)) {
        end = i + 1;
      } else if (byte == 0x1B) {
        if (at_ + i + 1 == pending_.size() && !readMore(escapeDelayMs_)) return;
        if (pending_[at_ + i + 1] != '\\') return;
        end = i + 2;
      } else if (byte < 0x20 || byte == 0x7F) {
        return;
      }
      if (end != 0) {
        at_ += end;
        dropped_ = true;
        return;
      }
    }
  }

  // Drops what is skipped. A sequence waits for its final byte however long that takes (any
  // byte that cannot be part of it ends it and counts); a string ends at BEL or ST, at any
  // other control byte or Esc (which counts: a key the user pressed), after
  // kLongestControlString bytes, or where nothing more comes within the escape delay.
  template <class ReadMore>
  void Skip(ReadMore&& readMore) {
    while (skip_ == Skipping::kSequence && !empty()) {
      const auto byte = static_cast<unsigned char>(pending_[at_]);
      if (byte < 0x20 || byte > 0x7E) {
        skip_ = Skipping::kNone;
        break;
      }
      ++at_;
      dropped_ = true;
      if (byte >= 0x40) skip_ = Skipping::kNone;  // the final byte
    }
    while (skip_ == Skipping::kString) {
      if (empty() && !readMore(escapeDelayMs_)) {
        skip_ = Skipping::kNone;
        stringCut_ = true;
        break;
      }
      const auto byte = static_cast<unsigned char>(pending_[at_]);
      if (byte == 0x07 || (eightBit_ && byte == 0x9C)) {
        ++at_;
        skip_ = Skipping::kNone;
      } else if (byte == 0x1B) {
        // ESC \ is ST; Esc before anything else ends the string and begins what follows.
        skip_ = Skipping::kNone;
        if (Pending().size() < 2 && !readMore(escapeDelayMs_)) break;
        if (pending_[at_ + 1] == '\\') at_ += 2;
      } else if (byte < 0x20 || byte == 0x7F || ++skipped_ > kLongestControlString) {
        skip_ = Skipping::kNone;
      } else {
        ++at_;
        dropped_ = true;
      }
    }
  }

  // The escape delay ran out inside a sequence (or a report's body): what came of it.
  void Cut(std::string_view bytes, bool report) {
    cutting_ = true;
    cut_ = bytes;
    cutIsReport_ = report;
    cutEnd_ = at_ + bytes.size();
  }
  // Bytes that came after a cut, once the cut's own bytes are delivered: as many of them as
  // continue the cut sequence or report are dropped.
  void DropTail(const KeySequences& keys, const TerminalMouse* mouse) {
    if (!cutting_ || at_ < cutEnd_) return;
    const std::string joined = cut_ + std::string(Pending());
    const size_t cutLength = cut_.size();
    cutting_ = false;
    size_t length = 0;  // of joined, the cut sequence or report with its tail
    // A control sequence's tail: "ESC [" cut (or Esc alone), then parameter bytes (an SGR mouse
    // report's "<" among them) that no key continues.
    const size_t bodyFrom = std::max<size_t>(cutLength, 2);
    const bool sequenceTail = joined.size() > bodyFrom && joined.starts_with("\x1b[") &&
                              joined[bodyFrom] >= 0x20 && joined[bodyFrom] <= 0x3F;
    if (cutIsReport_) {
      length = ReportTail(mouse, joined, 0);
    } else {
      const KeySequences::Match match = keys.Find(joined);
      if (match.couldGrow) {
        Cut(joined, false);
        length = joined.size();
      } else if (match.code == terminal_key::kMouse && mouse != nullptr && !mouse->sgr()) {
        length = ReportTail(mouse, joined, match.length);
      } else if (match.code == terminal_key::kMouse && mouse != nullptr) {
        skip_ = Skipping::kSequence;  // an SGR report's body, after its start
        length = std::max(cutLength, match.length);
      } else if (match.length == 0 && sequenceTail) {
        skip_ = Skipping::kSequence;
        length = bodyFrom;
      } else {
        length = match.length;
      }
    }
    if (length > cutLength) {
      at_ += length - cutLength;
      dropped_ = true;
    }
    if (cutting_) cutEnd_ = pending_.size();
  }
  // The length of a report's start and body in joined, the body from `from` on; cut again where
  // the body is not whole yet.
  size_t ReportTail(const TerminalMouse* mouse, const std::string& joined, size_t from) {
    if (mouse->sgr()) {
      skip_ = Skipping::kSequence;  // an SGR report's body: dropped up to its final byte
      return from;
    }
    const TerminalMouse::Report report = mouse->Parse(std::string_view(joined).substr(from));
    if (report.complete) return from + report.length;
    Cut(std::string_view(joined).substr(from), true);
    return joined.size();
  }

  std::string pending_;  // from at_ on not yet delivered
  size_t at_ = 0;
  int escapeDelayMs_ = kDefaultEscapeDelayMs;
  bool cutting_ = false;  // the escape delay cut a sequence or report: cut_ holds what came of it
  std::string cut_;
  bool cutIsReport_ = false;
  size_t cutEnd_ = 0;  // in pending_, where the cut's own bytes end
  bool eightBit_ = false;
  Skipping skip_ = Skipping::kNone;
  size_t skipped_ = 0;      // of the control string being skipped
  bool dropped_ = false;    // bytes dropped since the last event
  bool stringCut_ = false;  // the escape delay ended a control string: its tail may follow
};

}  // namespace reader
