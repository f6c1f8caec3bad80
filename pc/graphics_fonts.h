// The built-in fonts: code page 437 bitmaps (8 x 8 for the graphics library,
// 8 x 16 for consoles that draw text mode) and the ten stroked fonts. The
// 8 x 14 table in pc/fonts/ is there for tools that build other fonts from it.
#pragma once

#include <cstdint>

namespace pc::fonts {

// 256 glyphs, height bytes each, top row first, bit 7 leftmost.
extern const uint8_t cp437_8x8[256 * 8];
extern const uint8_t cp437_8x16[256 * 16];

struct StrokeGlyph {
  int8_t left, right;  // advance is right - left
  uint16_t first, count;  // vertices in strokeVertices
};
struct StrokeFont {
  uint8_t capHeight;  // pixels at size 4, from cap top (-12) to baseline (9)
  StrokeGlyph glyphs[96];  // codes 32-127
};
constexpr int kStrokeCapTop = -12;
constexpr int kStrokeUnitsHigh = 21;
constexpr int8_t kPenUp = -128;

// Fonts 1-10.
const StrokeFont& strokeFont(int font);
// x, y pairs; x == kPenUp lifts the pen.
extern const int8_t strokeVertices[];

}  // namespace pc::fonts
