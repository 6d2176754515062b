/*
 * Reads manuscripts from disk and packs them into the volume images that the soak tests run on. A
 * path that yields no text gives a named volume with an empty image and no test failure, so a
 * caller has to test the image before using it.
 */
#include "tests/soak/soak_volumes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "packer/pack.h"
#include "tests/soak/chapter_manuscript.h"

namespace reader::soak {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Packing errors fail the running test, yet the image is still returned, whatever the packer left
// in it.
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

SoakVolume NorthangerVolume() {
  const std::string path = std::string(READER_CORPUS_DIR) + "/northanger-abbey.txt";
  const std::string novel = ReadFile(path);
  if (novel.empty()) return {"Northanger Abbey", {}};
  return {"Northanger Abbey", Pack(ChapterManuscript(novel, "Northanger Abbey"), path)};
}

}  // namespace reader::soak
