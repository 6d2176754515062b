/*
 * Checks which range of lines the section lookup returns for a given line. Each case writes its
 * section starts into a header, builds an image with that many one-letter lines, and asks for the
 * first and last line through a view holding the line count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/volume/image_builder.h"
#include "volume/section_lookup.h"
#include "volume/volume.h"
#include "volume/volume_view.h"

namespace reader {
namespace {

// first and last are both inclusive.
struct SectionCase {
  std::vector<uint16_t> starts;
  uint16_t lineCount;
  uint16_t line;
  uint16_t first;
  uint16_t last;
};

TEST(SectionLookup, FirstAndLastLineOfTheSectionOfALine) {
  const std::vector<SectionCase> cases = {
      // Three sections in 600 lines; line 1 lies before the first one.
      {{3, 365, 465}, 600, 1, 3, 364},
      {{3, 365, 465}, 600, 2, 3, 364},
      {{3, 365, 465}, 600, 3, 3, 364},
      {{3, 365, 465}, 600, 364, 3, 364},
      {{3, 365, 465}, 600, 365, 365, 464},
      {{3, 365, 465}, 600, 464, 365, 464},
      {{3, 365, 465}, 600, 465, 465, 600},
      {{3, 365, 465}, 600, 600, 465, 600},
      // One section, from line 4 of 576.
      {{4}, 576, 2, 4, 576},
      {{4}, 576, 4, 4, 576},
      {{4}, 576, 576, 4, 576},
      // No sections: the whole volume.
      {{}, 576, 1, 1, 576},
      {{}, 576, 300, 1, 576},
      {{}, 576, 576, 1, 576},
      // A section starting on line 1 and one on the last line.
      {{1, 10}, 10, 9, 1, 9},
      {{1, 10}, 10, 10, 10, 10},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sections " << c.starts.size() << ", line " << c.line);
    ManuscriptHeader h;
    // Set for an empty list too: a count of 0 makes the whole volume one range.
    h.setSectionCount(static_cast<uint8_t>(c.starts.size()));
    for (size_t k = 0; k < c.starts.size(); ++k)
      h.setSectionStart(static_cast<int>(k) + 1, c.starts[k]);
    std::vector<std::vector<std::string>> lines(1);
    // Real lines are stored because BuildImage derives the header's line count from them, and the
    // last section's end depends on it.
    lines[0].assign(c.lineCount, "x");
    const auto image = testing::BuildImage(h, lines);
    const Volume volume(image);
    VolumeView state;
    state.lineCount = volume.header.lineCount();
    EXPECT_EQ(SectionFirstLine(volume, state, c.line), c.first);
    EXPECT_EQ(SectionLastLine(volume, state, c.line), c.last);
  }
}

}  // namespace
}  // namespace reader
