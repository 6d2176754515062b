#pragma once

#include <array>
#include <cstdint>

namespace reader {

struct Reader;

// The three attributes of a colour scheme. Backgrounds 8 to 15 (bit 7 set) are bright
// backgrounds, which the reader switches on while it runs.
struct ColourScheme {
  uint8_t textAttr;
  uint8_t highlightAttr;
  uint8_t barAttr;
};

inline constexpr int kLastColourScheme = 18;

// Schemes 0 to 18.
inline constexpr std::array<ColourScheme, kLastColourScheme + 1> kColourSchemes = {{
    {0x07, 0x0E, 0x70},  // 0: light grey, yellow, bar black on light grey
    {0x07, 0x0C, 0x80},  // 1: light grey, light red, bar black on dark grey
    {0x07, 0x0C, 0x40},  // 2: light grey, light red, bar black on red
    {0x07, 0x0E, 0x80},  // 3: light grey, yellow, bar black on dark grey
    {0x07, 0x0F, 0x1E},  // 4: light grey, white, bar yellow on blue
    {0x0F, 0x0E, 0x4F},  // 5: white, yellow, bar white on red
    {0x02, 0x03, 0x80},  // 6: green, cyan, bar black on dark grey
    {0x0E, 0x0F, 0x1F},  // 7: yellow, white, bar white on blue
    {0x03, 0x0F, 0x90},  // 8: cyan, white, bar black on light blue
    {0x03, 0x0F, 0x30},  // 9: cyan, white, bar black on cyan
    {0x1F, 0x1E, 0x90},  // 10: white and yellow on blue, bar black on light blue
    {0x1F, 0x1E, 0x70},  // 11: white and yellow on blue, bar black on light grey
    {0x1F, 0x1E, 0x30},  // 12: white and yellow on blue, bar black on cyan
    {0x1E, 0x1F, 0x70},  // 13: yellow and white on blue, bar black on light grey
    {0x1A, 0x1F, 0x90},  // 14: light green and white on blue, bar black on light blue
    {0x9F, 0x9E, 0x70},  // 15: white and yellow on light blue, bar black on light grey
    {0x5E, 0x5F, 0x40},  // 16: yellow and white on magenta, bar black on red
    {0x8F, 0x8E, 0x70},  // 17: white and yellow on dark grey, bar black on light grey
    {0x6E, 0x6F, 0x40},  // 18: yellow and white on brown, bar black on red
}};

// Sets textAttr, highlightAttr and barAttr from scheme `number`; numbers above 18 give 18.
void ApplyColourScheme(Reader& r, uint8_t number);

}  // namespace reader
