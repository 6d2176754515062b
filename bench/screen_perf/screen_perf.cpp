// Measures the reader against `less` on an 80 x 25 pseudo-terminal (TERM xterm-256color), in one
// run, on the same novels, the two programs in turns:
//
//   - bytes written per new line of text, PgDn from the first page through the whole book;
//   - bytes per line, Down 300 times from the top and Up 300 times from the end;
//   - write() calls per PgDn;
//   - peak resident memory (VmHWM) once the first screen is there, for each volume given (the
//     mean of the middle half of many starts);
//   - CPU time (user + system) of a start with "q" already typed: start-up and quit;
//   - CPU time of a search of the whole book for a phrase it does not hold, on the volume of the
//     longest novel: from the key that starts the search to the failure message (the median of
//     a first search and its repeats).
//
//   reader_screen_perf LABEL READER NOVEL [LABEL READER NOVEL]...
//
// READER is a reader built with the volume of the manuscript NOVEL (reader_add_volume), which
// `less` shows. The paging figures use the first volume, the memory figure every volume. Each
// key is sent once the program has drawn the answer to the one before and waits for input again.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kLinePresses = 300;
constexpr int kCpuStarts = 101;
// The peak moves by up to 200 KiB from start to start with the address layout (how many pages of
// the C library's code fault-around maps): many starts, in turns over the programs and volumes.
constexpr int kMemoryStarts = 31;
// Each search is followed by the reader's 1.5 seconds of failure message.
constexpr int kSearches = 7;
constexpr const char* kAbsentPhrases[] = {"XYLOPHONES", "WHICH WOULD BE"};

struct Child {
  pid_t pid = -1;
  int master = -1;
};

Child Start(const std::vector<std::string>& argv, const char* typedAhead = nullptr) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = 80;
  Child child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LESS", "", 1);
    setenv("LESSHISTFILE", "-", 1);  // no history file read or written
    unsetenv("NO_COLOR");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (typedAhead != nullptr && write(child.master, typedAhead, std::strlen(typedAhead)) < 0) {
    std::perror("write");
  }
  return child;
}

// Whether the program waits for input: blocked in one of the calls that wait for a file.
bool WaitsForInput(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  in >> first;
  if (first.empty() || first == "running") return false;
  const long call = std::strtol(first.c_str(), nullptr, 10);
  // read, poll, select, pselect6, ppoll on x86-64.
  return call == 0 || call == 7 || call == 23 || call == 270 || call == 271;
}

// Reads what the child writes until `marker` has arrived (when given; else at least one byte)
// and the child waits for input with nothing more to read.
std::string ReadFrame(const Child& c, const std::string& marker = {}) {
  std::string out;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    pollfd p{c.master, POLLIN, 0};
    const int ready = poll(&p, 1, 2);
    if (ready > 0) {
      char buffer[65536];
      const ssize_t n = read(c.master, buffer, sizeof buffer);
      if (n <= 0) return out;
      out.append(buffer, static_cast<size_t>(n));
      continue;
    }
    const bool arrived = marker.empty() ? !out.empty() : out.find(marker) != std::string::npos;
    if ((arrived && WaitsForInput(c.pid)) || Clock::now() > deadline) return out;
  }
}

long StatusField(pid_t pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  }
  return -1;
}

long PeakResidentKb(pid_t pid) {
  return StatusField(pid, "status", "VmHWM:");
}
long WriteCalls(pid_t pid) {
  return StatusField(pid, "io", "syscw:");
}

// The CPU time the process has run so far, in nanoseconds (the first field of schedstat).
double CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns;
}

void Send(const Child& c, const std::string& keys) {
  if (write(c.master, keys.data(), keys.size()) < 0) std::perror("write");
}

// Ends the child and returns its CPU time in milliseconds.
double Stop(Child& c, bool sendQuit = true) {
  if (sendQuit) Send(c, "q");
  rusage usage{};
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (wait4(c.pid, &status, WNOHANG, &usage) != c.pid) {
    if (Clock::now() > deadline) {
      kill(c.pid, SIGKILL);
      wait4(c.pid, &status, 0, &usage);
      break;
    }
    pollfd p{c.master, POLLIN, 0};
    if (poll(&p, 1, 5) > 0) {
      char buffer[65536];
      if (read(c.master, buffer, sizeof buffer) < 0) poll(nullptr, 0, 5);
    }
  }
  close(c.master);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The mean of the middle half: steadier than the median where the values gather in two or more
// clusters, and as blind to the outliers.
double InterquartileMean(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t quarter = v.size() / 4;
  double sum = 0;
  for (size_t i = quarter; i < v.size() - quarter; ++i) sum += v[i];
  return sum / static_cast<double>(v.size() - 2 * quarter);
}

// The keys of a search for a phrase: typed before the key that starts it, that key, the key
// that repeats it, and the text of the failure message.
struct SearchKeys {
  std::string (*ask)(const std::string& phrase);
  std::string start, repeat, failure;
  bool waitsAfterFailure;  // the program shows the message for a while, then redraws
};

struct Program {
  std::vector<std::string> argv;
  std::string marker;  // text of the first screen that is drawn last
  int linesShown;      // text lines on a screen
  int pageStep;        // lines PgDn moves
  std::string toTop, toEnd;
  SearchKeys search;
};

struct Paging {
  double pgDnBytesPerLine = 0;
  double downBytesPerLine = 0;
  double upBytesPerLine = 0;
  double writesPerPgDn = 0;
};

// The arrow keys as an xterm sends them in the cursor mode the program asked for.
std::string Arrow(const std::string& firstScreen, char letter) {
  const bool application = firstScreen.find("\x1b[?1h") != std::string::npos;
  return std::string(application ? "\x1bO" : "\x1b[") + letter;
}

Paging MeasurePaging(const Program& p, int novelLines) {
  Paging f;
  Child c = Start(p.argv);
  const std::string first = ReadFrame(c, p.marker);
  // PgDn until the book's last line has been shown.
  const int newLines = novelLines - p.linesShown;
  const int presses = (newLines + p.pageStep - 1) / p.pageStep;
  size_t bytes = 0;
  const long writesBefore = WriteCalls(c.pid);
  for (int k = 0; k < presses; ++k) {
    Send(c, "\x1b[6~");
    bytes += ReadFrame(c).size();
  }
  f.writesPerPgDn = static_cast<double>(WriteCalls(c.pid) - writesBefore) / presses;
  f.pgDnBytesPerLine = static_cast<double>(bytes) / newLines;

  const auto lines = [&](const std::string& jump, const std::string& key) {
    Send(c, jump);
    ReadFrame(c);
    size_t total = 0;
    for (int k = 0; k < kLinePresses; ++k) {
      Send(c, key);
      total += ReadFrame(c).size();
    }
    return static_cast<double>(total) / kLinePresses;
  };
  f.downBytesPerLine = lines(p.toTop, Arrow(first, 'B'));
  f.upBytesPerLine = lines(p.toEnd, Arrow(first, 'A'));
  Stop(c);
  return f;
}

double PeakAtFirstScreen(const Program& p) {
  Child c = Start(p.argv);
  ReadFrame(c, p.marker);
  const long kb = PeakResidentKb(c.pid);
  Stop(c);
  return static_cast<double>(kb);
}

double StartCpu(const Program& p) {
  Child c = Start(p.argv, "q");
  return Stop(c, false);
}

// The median CPU time of a whole-book search for `phrase` that finds nothing, in microseconds:
// the first search, then its repeats.
double SearchMissUs(const Program& p, const std::string& phrase) {
  Child c = Start(p.argv);
  ReadFrame(c, p.marker);
  Send(c, p.search.ask(phrase));
  ReadFrame(c);
  std::vector<double> us;
  for (int k = 0; k < kSearches; ++k) {
    const double before = CpuNs(c.pid);
    Send(c, k == 0 ? p.search.start : p.search.repeat);
    ReadFrame(c, p.search.failure);
    us.push_back((CpuNs(c.pid) - before) / 1e3);
    if (p.search.waitsAfterFailure) ReadFrame(c);
  }
  Stop(c);
  return Median(us);
}

int LineCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

struct Volume {
  std::string label;
  Program reader;
  Program less;
};

void Row(const char* name, double reader, double less, const char* format = "%12.2f") {
  std::printf("%-50s ", name);
  std::printf(format, reader);
  std::printf(format, less);
  std::printf(" %8.2f\n", reader / less);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 1) % 3 != 0) {
    std::fprintf(stderr, "usage: %s LABEL READER NOVEL [LABEL READER NOVEL]...\n", argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::vector<Volume> volumes;
  for (int i = 1; i + 2 < argc; i += 3) {
    const std::string novel = argv[i + 2];
    const std::string name = novel.substr(novel.find_last_of('/') + 1);
    // The reader asks for the text and then for the scope (Enter: the whole volume); less
    // searches from the first screen to the end of the book, which is all of it but that screen.
    const SearchKeys readerSearch{[](const std::string& phrase) { return "F" + phrase + "\r"; },
                                  "\r", "R", "unsuccessful", true};
    const SearchKeys lessSearch{[](const std::string& phrase) { return "/" + phrase; }, "\r", "n",
                                "Pattern not found", false};
    // The reader shows rows - 2 text lines and pages by rows - 3 (one line of the old page
    // stays); less shows rows - 1 lines and pages by as many.
    volumes.push_back(
        {argv[i],
         {{argv[i + 1]}, "<Q>uit", kRows - 2, kRows - 3, "\x1bOH", "\x1bOF", readerSearch},
         {{"less", novel}, name, kRows - 1, kRows - 1, "g", "G", lessSearch}});
  }
  const Volume& main = volumes.front();
  std::vector<int> lines;
  for (const Volume& v : volumes) lines.push_back(LineCount(v.less.argv[1]));
  const Volume& longest =
      volumes[static_cast<size_t>(std::max_element(lines.begin(), lines.end()) - lines.begin())];
  const int novelLines = LineCount(main.less.argv[1]);

  std::vector<double> readerCpu, lessCpu;
  for (int i = 0; i < kCpuStarts; ++i) {
    readerCpu.push_back(StartCpu(main.reader));
    lessCpu.push_back(StartCpu(main.less));
  }
  std::vector<std::vector<double>> readerPeaks(volumes.size()), lessPeaks(volumes.size());
  for (int i = 0; i < kMemoryStarts; ++i) {
    for (size_t v = 0; v < volumes.size(); ++v) {
      // Which program starts first alternates too.
      if (i % 2 == 0) readerPeaks[v].push_back(PeakAtFirstScreen(volumes[v].reader));
      lessPeaks[v].push_back(PeakAtFirstScreen(volumes[v].less));
      if (i % 2 != 0) readerPeaks[v].push_back(PeakAtFirstScreen(volumes[v].reader));
    }
  }
  std::vector<double> readerPeak, lessPeak;
  for (size_t v = 0; v < volumes.size(); ++v) {
    readerPeak.push_back(InterquartileMean(readerPeaks[v]));
    lessPeak.push_back(InterquartileMean(lessPeaks[v]));
  }
  const Paging r = MeasurePaging(main.reader, novelLines);
  const Paging l = MeasurePaging(main.less, novelLines);
  std::vector<double> readerSearch, lessSearch;
  for (const char* phrase : kAbsentPhrases) {
    readerSearch.push_back(SearchMissUs(longest.reader, phrase));
    lessSearch.push_back(SearchMissUs(longest.less, phrase));
  }

  std::printf("80x%d, TERM=xterm-256color; paging on %s (%d lines)\n", kRows, main.label.c_str(),
              novelLines);
  std::printf("%-50s %12s%12s %8s\n", "", "reader", "less", "ratio");
  Row("bytes per new line, PgDn through the book", r.pgDnBytesPerLine, l.pgDnBytesPerLine);
  Row("bytes per line, Down x300", r.downBytesPerLine, l.downBytesPerLine);
  Row("bytes per line, Up x300 from the end", r.upBytesPerLine, l.upBytesPerLine);
  Row("write() calls per PgDn", r.writesPerPgDn, l.writesPerPgDn);
  for (size_t i = 0; i < volumes.size(); ++i) {
    const std::string name = "VmHWM at the first screen (KiB), " + volumes[i].label;
    Row(name.c_str(), readerPeak[i], lessPeak[i], "%12.0f");
  }
  const std::string cpu =
      "start-up CPU, q typed ahead (ms), median of " + std::to_string(kCpuStarts);
  Row(cpu.c_str(), Median(readerCpu), Median(lessCpu));
  for (size_t i = 0; i < std::size(kAbsentPhrases); ++i) {
    const std::string search =
        "search miss CPU (us), " + longest.label + ", \"" + kAbsentPhrases[i] + "\"";
    Row(search.c_str(), readerSearch[i], lessSearch[i]);
  }
  return 0;
}
