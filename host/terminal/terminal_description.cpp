#include "host/terminal/terminal_description.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// curses.h declares terminfo's use_extended_names; term.h defines capability names as macros,
// it comes last.
#include <curses.h>
#include <term.h>

namespace reader {

namespace {

bool Present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// Why terminfo found no description: no file descriptor was left to read one (a low limit of
// open files), or terminfo does not know the terminal type.
[[noreturn]] void ThrowWhyNoDescription(int fd) {
  const int spare = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (spare < 0) {
    throw std::runtime_error(std::string("cannot read the terminal description: ") +
                             std::strerror(errno));
  }
  close(spare);
  throw NoTerminalEntry("no terminfo entry for the terminal type");
}

std::string WithoutPadding(const char* text) {
  std::string result;
  if (text == nullptr) return result;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    result += *p;
  }
  return result;
}

}  // namespace

std::shared_ptr<const TerminalDescription> TerminalDescription::Load(const std::string& term,
                                                                     int fd) {
  use_extended_names(TRUE);
  int error = 0;
  // No descriptor for terminfo: it would only read the terminal's modes and size, which the
  // screen reads itself.
  if (setupterm(term.empty() ? nullptr : term.c_str(), -1, &error) != OK || cur_term == nullptr) {
    ThrowWhyNoDescription(fd);
  }
  return std::shared_ptr<const TerminalDescription>(new TerminalDescription(cur_term));
}

TerminalDescription::~TerminalDescription() {
  del_curterm(term_);
}

const char* TerminalDescription::String(const char* name) const {
  set_curterm(term_);
  const char* value = tigetstr(const_cast<char*>(name));
  return Present(value) ? value : nullptr;
}

int TerminalDescription::Number(const char* name) const {
  set_curterm(term_);
  const int value = tigetnum(const_cast<char*>(name));
  return value >= 0 ? value : -1;
}

bool TerminalDescription::Flag(const char* name) const {
  set_curterm(term_);
  return tigetflag(const_cast<char*>(name)) > 0;
}

std::string TerminalDescription::Text(const char* name) const {
  return WithoutPadding(String(name));
}

std::string TerminalDescription::Formatted(const char* name, int first, int second) const {
  const std::string value = Text(name);
  if (value.empty()) return {};
  return WithoutPadding(tiparm(value.c_str(), first, second));
}

const char* TerminalDescription::Names() const {
  const char* names = reinterpret_cast<const TERMTYPE*>(term_)->term_names;
  return names != nullptr ? names : "";
}

void TerminalDescription::ForEachString(
    const std::function<void(const char* name, const char* value)>& f) const {
  const TERMTYPE& entry = *reinterpret_cast<const TERMTYPE*>(term_);
  // The extended strings follow the standard ones; their names follow the extended booleans'
  // and numbers'.
  const int firstExtended = entry.num_Strings - entry.ext_Strings;
  for (int i = 0; i < entry.num_Strings; ++i) {
    const char* name =
        i < firstExtended
            ? (i < STRCOUNT ? strnames[i] : nullptr)
            : entry.ext_Names[entry.ext_Booleans + entry.ext_Numbers + (i - firstExtended)];
    if (name != nullptr && Present(entry.Strings[i])) f(name, entry.Strings[i]);
  }
}

}  // namespace reader
