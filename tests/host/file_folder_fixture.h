#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace reader {

// A fresh folder under the system's temporary folder for each test, removed after it.
class FileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    do {
      dir = std::filesystem::temp_directory_path() / ("reader-files-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Contents(const std::filesystem::path& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir;
};

}  // namespace reader
