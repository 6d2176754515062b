#pragma once

#include <cstddef>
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
// the rest is awaited through readMore(timeoutMs), which appends what the terminal sends in that
// time and says whether anything came; what does not come in time is delivered as it stands (a
// report cut off is dropped with what came of it).
class TerminalKeyBytes {
 public:
  static constexpr int kEscapeDelayMs = 50;

  void Append(const char* bytes, size_t size) {
    pending_.erase(0, at_);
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
    if (empty() && !readMore(0)) return false;
    KeySequences::Match match = keys.Find(Pending());
    while (match.couldGrow && readMore(kEscapeDelayMs)) match = keys.Find(Pending());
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
      while (!report.complete && readMore(kEscapeDelayMs)) report = mouse->Parse(Pending());
      at_ += report.complete ? report.length : Pending().size();
      if (report.complete) event.mouse = report.event;
    }
    return true;
  }

 private:
  std::string_view Pending() const { return std::string_view(pending_).substr(at_); }

  std::string pending_;  // from at_ on not yet delivered
  size_t at_ = 0;
};

}  // namespace reader
