#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/host.h"

namespace reader {

// The host in a web page: the video memory shown as the page's cell grid, keys and mouse events
// from the page's events, send-to-file as downloads, printing through the browser's print
// dialog. The program's waits for a key give the page its turn (Asyncify), so the page stays
// live while the program runs as it does on a terminal.
class WebHost {
 public:
  explicit WebHost(int rows);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  Host& host();
  ExitChain& exitChain();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The page's query string (without "?").
std::string PageQuery();

// Leaves the page in its end state with message (a usage error, the help text) instead of a
// run of the program.
void ShowInPage(const std::string& message);

// The folder of the saved reading positions in the page's file system (memory only); a file
// there is kept between visits in the browser's local storage, under "reader:" and its name
// (the volume's hash).
inline constexpr const char* kPageStateFolder = "/reader-state";

// The program entry's frame in the page: loads the saved position stateFile (empty: none) from
// local storage, builds a WebHost of `rows`
// rows and runs program on it; at its end (returning, ProgramEnd, an error) runs the exit
// chain, stores the position, and leaves the page in its end state ("The book is closed;
// reload to read again", or the error). Returns the exit code.
int RunInPage(int rows, const std::string& stateFile, const std::function<void(Host&)>& program);

}  // namespace reader
