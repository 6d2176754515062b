#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

struct term;

namespace reader {

// The system has no terminfo entry for the terminal type.
struct NoTerminalEntry : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A terminal's terminfo description, read once and kept while the program needs its strings.
// terminfo reads one description into its own current slot: the latest one loaded is current.
class TerminalDescription {
 public:
  // Reads the description of `term` (empty: $TERM) with extended names, for the terminal on fd
  // (which is not touched). Throws NoTerminalEntry when the system has none for the type, and
  // std::runtime_error with the cause when it cannot be read.
  static std::shared_ptr<const TerminalDescription> Load(const std::string& term, int fd);
  ~TerminalDescription();
  TerminalDescription(const TerminalDescription&) = delete;
  TerminalDescription& operator=(const TerminalDescription&) = delete;

  // A string capability as the entry holds it, or null where the entry has none: for whether it
  // is there and for the bytes the terminal sends.
  const char* String(const char* name) const;
  // A string capability as it is sent to the terminal, without the entry's padding ($<5>,
  // $<2*/>: a terminal emulator needs none, and tputs alone would honour it); empty where the
  // entry has none. The screen and its output read every string they send through this or
  // Formatted.
  std::string Text(const char* name) const;
  // A numeric capability, or -1.
  int Number(const char* name) const;
  bool Flag(const char* name) const;
  // A string capability with its parameters applied, without padding; empty where the entry has
  // none.
  std::string Formatted(const char* name, int first, int second) const;
  // The entry's names ("xterm-16color|xterm with 16 colors").
  const char* Names() const;
  // Each string capability the entry has, standard and extended, by its name.
  void ForEachString(const std::function<void(const char* name, const char* value)>& f) const;

 private:
  explicit TerminalDescription(::term* loaded) : term_(loaded) {}
  ::term* term_;
};

}  // namespace reader
