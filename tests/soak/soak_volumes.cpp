#include "tests/soak/soak_volumes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "packer/pack.h"

namespace reader::soak {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Pack(const std::string& manuscript, const std::string& fileName) {
  PackResult packed = PackManuscript(manuscript, fileName);
  for (const std::string& error : packed.errors) ADD_FAILURE() << error;
  return packed.image;
}

}  // namespace

SoakVolume DefaultVolume() {
  const std::string path = READER_DEFAULT_MANUSCRIPT;
  const std::string text = ReadFile(path);
  if (text.empty()) return {"default volume", {}};
  return {"default volume", Pack(text, path)};
}

std::string ChapterManuscript(const std::string& novel, const std::string& title) {
  std::string manuscript = "@title " + title + "\n@titleline " + title +
                           "\n@info A novel, with a section per chapter.\n@info\n@info Keys: "
                           "F find, R repeat, P print, T to file, M menu.\n@phrases on\n"
                           "@output both\n";
  std::istringstream in(novel);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("CHAPTER ")) manuscript += "@section " + line + "\n";
    if (line.starts_with("@")) manuscript += "@";
    manuscript += line + "\n";
  }
  return manuscript;
}

SoakVolume NorthangerVolume() {
  const std::string path = std::string(READER_CORPUS_DIR) + "/northanger-abbey.txt";
  const std::string novel = ReadFile(path);
  if (novel.empty()) return {"Northanger Abbey", {}};
  return {"Northanger Abbey", Pack(ChapterManuscript(novel, "Northanger Abbey"), path)};
}

}  // namespace reader::soak
