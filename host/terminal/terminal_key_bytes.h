#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>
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

  void Append(const char* bytes, size_t size) {
    pending_.erase(0, at_);
    cutEnd_ = cutEnd_ > at_ ? cutEnd_ - at_ : 0;
    at_ = 0;
    pending_.append(bytes, size);
  }
  bool empty() const { return at_ == pending_.size(); }

  // The next event, or false when no byte is there. The mouse's reports start with the sequence
  // bound to terminal_key::kMouse; without a mouse such a report gives an event without its
  // report read.
  template <class ReadMore>
  bool Next(const KeySequences& keys, const TerminalMouse* mouse, ReadMore&& readMore,
            InputEvent& event) {
    do {
      if (empty() && !readMore(0)) return false;
      DropTail(keys, mouse);
    } while (empty());
    KeySequences::Match match = keys.Find(Pending());
    while (match.couldGrow && readMore(escapeDelayMs_)) match = keys.Find(Pending());
    if (match.couldGrow) Cut(Pending(), false);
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
      while (!report.complete && readMore(escapeDelayMs_)) report = mouse->Parse(Pending());
      if (!report.complete) Cut(Pending(), true);
      at_ += report.complete ? report.length : Pending().size();
      if (report.complete) event.mouse = report.event;
    }
    return true;
  }

 private:
  std::string_view Pending() const { return std::string_view(pending_).substr(at_); }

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
    if (cutIsReport_) {
      length = ReportTail(mouse, joined, 0);
    } else {
      const KeySequences::Match match = keys.Find(joined);
      if (match.couldGrow) {
        Cut(joined, false);
        length = joined.size();
      } else if (match.code == terminal_key::kMouse && mouse != nullptr) {
        length = ReportTail(mouse, joined, match.length);
      } else {
        length = match.length;
      }
    }
    if (length > cutLength) at_ += length - cutLength;
    if (cutting_) cutEnd_ = pending_.size();
  }
  // The length of a report's start and body in joined, the body from `from` on; cut again where
  // the body is not whole yet.
  size_t ReportTail(const TerminalMouse* mouse, const std::string& joined, size_t from) {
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
};

}  // namespace reader
