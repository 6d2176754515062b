// Measures the reader against `less` on a pseudo-terminal, in one run, on the same novel:
// the time from start to the first full screen, the bytes written to the terminal per new line
// of text on PgDn and on Down, and the peak resident memory (VmHWM) of each program.
//
//   reader_screen_perf READER NOVEL [ROWS] [PRESSES]
//
// READER is a reader built with the novel's volume (reader_add_volume); NOVEL is the same
// manuscript, which `less` shows. Start times are medians over starts of the two programs in
// turns.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// PgDn as an xterm sends it. One line forward: Down as an xterm in application cursor mode
// sends it for the reader; `less` did not take that sequence from a bare pseudo-terminal here,
// so it gets its own one-line key "j" (what is measured is its output per new line).
constexpr char kPgDn[] = "\x1b[6~";
constexpr char kReaderDown[] = "\x1bOB";
constexpr char kLessDown[] = "j";

struct Child {
  pid_t pid = -1;
  int master = -1;
};

Child Start(const std::vector<std::string>& argv, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  Child child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LESS", "", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return child;
}

// Reads what the child writes until `marker` has arrived (when given) and then nothing more came
// for `quiet`; returns the bytes read.
std::string ReadUntil(const Child& c, const std::string& marker, std::chrono::milliseconds quiet,
                      Clock::time_point* markerTime = nullptr) {
  std::string out;
  bool seen = marker.empty();
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    pollfd p{c.master, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(quiet.count()));
    if (ready <= 0) {
      if (seen || Clock::now() > deadline) return out;
      continue;
    }
    char buffer[65536];
    const ssize_t n = read(c.master, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<size_t>(n));
    if (!seen && out.find(marker) != std::string::npos) {
      seen = true;
      if (markerTime) *markerTime = Clock::now();
    }
  }
}

long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

void Send(const Child& c, const char* keys) {
  if (write(c.master, keys, std::strlen(keys)) < 0) std::perror("write");
}

void Stop(Child& c) {
  Send(c, "q");
  for (int i = 0; i < 100; ++i) {
    int status;
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
      close(c.master);
      return;
    }
    ReadUntil(c, "", std::chrono::milliseconds(20));
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  close(c.master);
}

struct Figures {
  double startMs = 0;
  double bytesPerPgDnLine = 0;
  double bytesPerDownLine = 0;
  long peakKb = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Program {
  std::vector<std::string> argv;
  std::string marker;  // text of the first full screen that arrives last
  const char* down;
  int linesPerPage;
};

// Milliseconds from the start of the program to the arrival of its first full screen.
double StartTime(const Program& p, int rows) {
  const auto t0 = Clock::now();
  Child c = Start(p.argv, rows);
  Clock::time_point shown = t0;
  ReadUntil(c, p.marker, std::chrono::milliseconds(200), &shown);
  Stop(c);
  return std::chrono::duration<double, std::milli>(shown - t0).count();
}

// One start, then PgDn and Down presses; the peak memory at the end.
Figures Paging(const Program& p, int rows, int presses) {
  Figures f;
  Child c = Start(p.argv, rows);
  ReadUntil(c, p.marker, std::chrono::milliseconds(200));
  size_t pgDnBytes = 0;
  for (int k = 0; k < presses; ++k) {
    Send(c, kPgDn);
    pgDnBytes += ReadUntil(c, "", std::chrono::milliseconds(100)).size();
  }
  size_t downBytes = 0;
  for (int k = 0; k < presses; ++k) {
    Send(c, p.down);
    downBytes += ReadUntil(c, "", std::chrono::milliseconds(100)).size();
  }
  f.bytesPerPgDnLine = static_cast<double>(pgDnBytes) / (presses * p.linesPerPage);
  f.bytesPerDownLine = static_cast<double>(downBytes) / presses;
  f.peakKb = PeakResidentKb(c.pid);
  Stop(c);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s READER NOVEL [ROWS] [PRESSES]\n", argv[0]);
    return 2;
  }
  const std::string reader = argv[1];
  const std::string novel = argv[2];
  const int rows = argc > 3 ? std::atoi(argv[3]) : 25;
  const int presses = argc > 4 ? std::atoi(argv[4]) : 20;
  const int starts = 15;
  signal(SIGPIPE, SIG_IGN);

  // The reader pages by rows - 3 lines (one line of the old page stays); less by rows - 1.
  const Program readerProgram{{reader}, "<Q>uit", kReaderDown, rows - 3};
  const std::string name = novel.substr(novel.find_last_of('/') + 1);
  const Program lessProgram{{"less", novel}, name, kLessDown, rows - 1};

  // The two programs start in turns, so that both meet the same load of the machine.
  std::vector<double> readerStarts, lessStarts;
  for (int i = 0; i < starts; ++i) {
    readerStarts.push_back(StartTime(readerProgram, rows));
    lessStarts.push_back(StartTime(lessProgram, rows));
  }
  Figures r = Paging(readerProgram, rows, presses);
  Figures l = Paging(lessProgram, rows, presses);
  r.startMs = Median(readerStarts);
  l.startMs = Median(lessStarts);

  std::printf("screen 80x%d, %d presses each, start time median of %d starts in turns\n", rows,
              presses, starts);
  std::printf("%-28s %12s %12s %8s\n", "", "reader", "less", "ratio");
  std::printf("%-28s %12.2f %12.2f %8.2f\n", "start to first screen (ms)", r.startMs, l.startMs,
              r.startMs / l.startMs);
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "bytes per new line, PgDn", r.bytesPerPgDnLine,
              l.bytesPerPgDnLine, r.bytesPerPgDnLine / l.bytesPerPgDnLine);
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "bytes per new line, Down", r.bytesPerDownLine,
              l.bytesPerDownLine, r.bytesPerDownLine / l.bytesPerDownLine);
  std::printf("%-28s %12ld %12ld %8.2f\n", "peak resident memory (KiB)", r.peakKb, l.peakKb,
              static_cast<double>(r.peakKb) / static_cast<double>(l.peakKb));
  return 0;
}
