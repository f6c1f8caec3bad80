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
// A Hershey glyph set in RIPterm's box for the font. At size 4 a unit is a
// pixel: the text's top line is base above the baseline, the caps reach cap
// above it, and a Hershey unit advances the pen advancePerMille thousandths
// and is inkPerMille thousandths wide in the letter itself.
struct StrokeFont {
  uint8_t cap, base;
  uint16_t advancePerMille, inkPerMille;
  StrokeGlyph glyphs[96];  // codes 32-127
};
// Hershey units: the cap line and the baseline.
constexpr int kStrokeCapTop = -12;
constexpr int kStrokeBaseline = 9;
constexpr int8_t kPenUp = -128;

// Fonts 1-10.
const StrokeFont& strokeFont(int font);
// x, y pairs; x == kPenUp lifts the pen.
extern const int8_t strokeVertices[];

}  // namespace pc::fonts
