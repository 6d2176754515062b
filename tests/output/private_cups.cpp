/*
 * Runs a throwaway cupsd as a child process and reads back what its queues print. Start checks the
 * machine, builds a folder tree in /tmp with a shell script as backend and two configuration
 * files, forks the scheduler and polls until lpstat gets an answer. The other methods shell out to
 * the client tools, which inherit CUPS_SERVER from this process, so Start must have succeeded
 * before a queue is added. The backend leaves one file per job under captured/<queue>; read them
 * after WaitForJobsDone has returned true. Stop ends the child and deletes the whole tree.
 */
#include "tests/output/private_cups.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace reader::testing_support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so ErrorLog is simply empty while there
// is no log yet.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Looks in four fixed folders, not in PATH, and takes the first executable match. An empty result
// means the tool was not found, which Start checks for each tool it needs.
std::string FindTool(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const fs::path candidate = fs::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

PrivateCups::~PrivateCups() {
  Stop();
}

std::string PrivateCups::Start() {
  // The checks up to the filter folder return before anything is created and leave setUpFault_
  // false, which callers read as "skip".
  if (geteuid() != 0) return "the private cupsd needs root";
  if (access(kCupsd, X_OK) != 0) return "cupsd is not installed (package cups-daemon)";
  for (const char* tool : {"lpadmin", "lpstat", "cupsdisable"}) {
    if (FindTool(tool).empty())
      return std::string(tool) + " is not installed (package cups-client)";
  }
  // Both lookups return pointers into the C library's own storage, so no other user or group
  // lookup should come between here and the chown that uses them.
  const passwd* lp = getpwnam("lp");
  const group* lpGroup = getgrnam("lp");
  if (lp == nullptr || lpGroup == nullptr) return "there is no user and group lp";
  if (!fs::is_directory(fs::path(kSystemServerBin) / "filter"))
    return "no CUPS filters in /usr/lib/cups";

  // From here on the machine has what the scheduler needs: a step that fails is a fault of the
  // set-up, which fails the test rather than skipping it. (The folder is in /tmp, not $TMPDIR:
  // cupsd runs as lp, which must reach it, and the socket's path must stay short.)
  const auto fault = [this](const std::string& what, const fs::path& path) {
    setUpFault_ = true;
    return what + " " + path.string() + ": " + std::strerror(errno);
  };
  // mkdtemp writes the final name over the X's, so this must be a writable array. folder_ is set
  // only once that has worked; until then Stop has nothing to delete.
  char pattern[] = "/tmp/reader-cups-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return fault("cannot make", pattern);
  folder_ = pattern;
  // mkdtemp creates the folder with mode 0700, which would keep lp out of everything below it.
  if (chmod(folder_.c_str(), 0755) != 0) return fault("cannot open up", folder_);
  for (const char* sub :
       {"spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "captured"}) {
    std::error_code error;
    fs::create_directories(folder_ / sub, error);
    // The explicit chmod makes the mode independent of the umask, which create_directories is
    // subject to.
    if (error || chmod((folder_ / sub).c_str(), 0755) != 0)
      return fault("cannot make", folder_ / sub);
  }
  // The backend runs as lp and writes the jobs here.
  if (chown((folder_ / "captured").c_str(), lp->pw_uid, lpGroup->gr_gid) != 0) {
    return fault("cannot give lp", folder_ / "captured");
  }
  // ServerBin points at the private bin folder, so cupsd looks there for its helpers, and links
  // lead to the installed ones. "backend" is left out on purpose of this list: that folder is a
  // real one and holds just the capture script. A folder the system lacks is skipped.
  for (const char* link : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"}) {
    const fs::path target = fs::path(kSystemServerBin) / link;
    std::error_code error;
    if (fs::exists(target)) fs::create_directory_symlink(target, folder_ / "bin" / link, error);
    if (error) return fault("cannot link", folder_ / "bin" / link);
  }
  // The capture backend: each job's bytes into captured/<queue>/job-<id>.
  const fs::path backend = folder_ / "bin/backend/capture";
  const std::string captured = (folder_ / "captured").string();
  // Without arguments cupsd is asking for the devices, and the script prints one line. For a job,
  // $1 is its id and $6 the file, if there is one; otherwise the data comes on standard input. The
  // padding makes name order equal job order: job 7 becomes job-000007 and sorts before
  // job-000010, on which CapturedJobs relies.
  WriteText(backend,
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
            "dir=" +
                captured +
                "/$PRINTER\n"
                "mkdir -p \"$dir\"\n"
                "out=\"$dir/job-$(printf %06d \"$1\")\"\n"
                "if [ $# -ge 6 ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n"
                "exit 0\n");
  // cupsd runs only a backend that root owns and others cannot write.
  if (chown(backend.c_str(), 0, 0) != 0 || chmod(backend.c_str(), 0755) != 0) {
    return fault("cannot make root's executable", backend);
  }

  socket_ = folder_ / "cups.sock";
  WriteText(folder_ / "cupsd.conf",
            "Listen " + socket_.string() +
                "\n"
                "WebInterface No\n"
                "Browsing No\n"
                "LogLevel warn\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
  WriteText(folder_ / "cups-files.conf", "ServerRoot " + folder_.string() +
                                             "\n"
                                             "RequestRoot " +
                                             (folder_ / "spool").string() +
                                             "\n"
                                             "CacheDir " +
                                             (folder_ / "cache").string() +
                                             "\n"
                                             "StateDir " +
                                             (folder_ / "state").string() +
                                             "\n"
                                             "TempDir " +
                                             (folder_ / "spool/tmp").string() +
                                             "\n"
                                             "AccessLog " +
                                             (folder_ / "log/access_log").string() +
                                             "\n"
                                             "ErrorLog " +
                                             (folder_ / "log/error_log").string() +
                                             "\n"
                                             "PageLog " +
                                             (folder_ / "log/page_log").string() +
                                             "\n"
                                             "ServerBin " +
                                             (folder_ / "bin").string() +
                                             "\n"
                                             "User lp\nGroup lp\n");

  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string conf = (folder_ / "cupsd.conf").string();
    const std::string files = (folder_ / "cups-files.conf").string();
    // With -f cupsd stays in the foreground; otherwise it would detach, and pid_ would name a
    // process that ends at once.
    execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
          static_cast<char*>(nullptr));
    // _exit skips the exit handlers and static destructors copied from the test process. The
    // status 127 is picked up by the waitpid below.
    _exit(127);
  }
  if (pid_ < 0) return "cannot start cupsd";
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  // Another default printer of the user's environment must not get in the way.
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  // At least 200 x 50 ms, so ten seconds, before giving up.
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped and its number may be reused, so Stop must not signal it.
      pid_ = -1;
      return "cupsd ended at once: " + ErrorLog();
    }
    if (fs::exists(socket_) && Run({"lpstat", "-r"}) == 0) return {};
    Pause();
  }
  return "cupsd did not answer: " + ErrorLog();
}

// Waits for the scheduler to end before deleting the tree it writes to. Both members are reset, so
// a second call, such as the destructor's, does nothing.
void PrivateCups::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    folder_.clear();
  }
}

// The parts are joined with blanks and go through the shell, so they must hold no blanks or shell
// characters. Only the first is looked up: {"lpstat", "-r"} may become "/usr/bin/lpstat -r 2>&1".
// The result is -1 when the pipe fails or the command does not exit normally.
int PrivateCups::Run(const std::vector<std::string>& argv, std::string* output) const {
  std::string command;
  for (const std::string& part : argv) {
    command += (command.empty() ? FindTool(part) : part);
    command += ' ';
  }
  command += "2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PrivateCups::AddRawQueue(const std::string& name) {
  // The scheme "capture" selects the backend script of that name. -E must follow -p: there it
  // enables the queue, while before it lpadmin takes it as a request for encryption.
  return Run({"lpadmin", "-p", name, "-v", "capture:/x", "-E"}) == 0;
}

bool PrivateCups::SetDefault(const std::string& name) {
  return Run({"lpadmin", "-d", name}) == 0;
}

std::string PrivateCups::OpenJobs() const {
  std::string out;
  // Error messages land in the same text, so a failing lpstat that prints one looks like an open
  // job, and WaitForJobsDone goes on waiting.
  Run({"lpstat", "-o"}, &out);
  return out;
}

bool PrivateCups::WaitForJobsDone() const {
  // Gives up after at least 400 x 50 ms, 20 seconds.
  for (int i = 0; i < 400; ++i) {
    if (OpenJobs().empty()) return true;
    Pause();
  }
  return false;
}

std::vector<std::string> PrivateCups::CapturedJobs(const std::string& queue) const {
  std::vector<fs::path> files;
  const fs::path folder = folder_ / "captured" / queue;
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  }
  // The directory iterator has no defined order. A queue that has printed nothing has no folder
  // and yields an empty list.
  std::sort(files.begin(), files.end());
  std::vector<std::string> jobs;
  for (const fs::path& file : files) jobs.push_back(ReadText(file));
  return jobs;
}

PrivateCups* SharedPrivateCups(std::string* why, bool* setUpFault) {
  static PrivateCups cups;
  // Start runs once per process; a failure is remembered too, and later calls return the same
  // reason without another try.
  static const std::string reason = cups.Start();
  if (why != nullptr) *why = reason;
  if (setUpFault != nullptr) *setUpFault = cups.setUpFault();
  return reason.empty() ? &cups : nullptr;
}

std::string PrivateCups::ErrorLog() const {
  return ReadText(folder_ / "log/error_log");
}

}  // namespace reader::testing_support
