/*
 * Gives packer tests a folder on disk and a run of the pack command inside the test process, with
 * both output streams caught as strings. A test writes its manuscript into the folder, passes the
 * returned path to the command and reads back the image or the names, all before the folder object
 * goes and takes the files with it.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "packer/pack_command.h"

namespace reader::testing {

// A fresh folder for one test's files, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    // The process id separates test programs running at once, the address separates folders alive
    // together in one.
    path_ = std::filesystem::temp_directory_path() /
            ("reader-pack-test-" + std::to_string(getpid()) + "-" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Entries come in no particular order.
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// `text` written `times` times over.
inline std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += text;
  return out;
}

struct CommandRun {
  int exitCode;
  std::string out;
  std::string err;
};

inline CommandRun RunPack(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = RunPackCommand(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace reader::testing
