// The volume build: a manuscript packed at build time and linked into the executable.
#include "ui/embedded_volume.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packer/pack.h"

#ifndef EMBEDDED_MANUSCRIPT
#define EMBEDDED_MANUSCRIPT ""
#endif

namespace reader {
namespace {

TEST(EmbeddedVolume, IsTheImageThePackerMakesOfTheManuscript) {
  std::ifstream in(EMBEDDED_MANUSCRIPT, std::ios::binary);
  ASSERT_TRUE(in) << EMBEDDED_MANUSCRIPT;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  PackResult packed = PackManuscript(text, EMBEDDED_MANUSCRIPT);
  ASSERT_TRUE(packed.ok());
  std::span<const uint8_t> embedded = EmbeddedVolumeImage();
  EXPECT_EQ(std::vector<uint8_t>(embedded.begin(), embedded.end()), packed.image);
}

// The image starts a 64 KiB window of its own (its section's alignment is kept).
TEST(EmbeddedVolume, StartsOnA64KiBBoundary) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(EmbeddedVolumeImage().data()) % 65536, 0u);
}

}  // namespace
}  // namespace reader
