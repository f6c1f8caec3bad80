// Text width and height per font and size, the bitmap glyphs, justification,
// direction and the position after text out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "pc/graphics_canvas.h"
#include "pc/graphics_fonts.h"

namespace {

int count(const pc::Canvas& c, int color) {
  int n = 0;
  for (int i = 0; i < c.width() * c.height(); ++i) n += c.pixels()[i] == color;
  return n;
}

TEST(GraphicsText, BitmapFontIsEightByEightTimesTheSize) {
  pc::Canvas c(1, 1);
  for (int size = 1; size <= 10; ++size) {
    c.setTextStyle(DEFAULT_FONT, HORIZ_DIR, size);
    EXPECT_EQ(c.textWidth("abc"), 24 * size);
    EXPECT_EQ(c.textHeight("abc"), 8 * size);
  }
}

// The ink rows of what is drawn: first and last, or -1, -1.
std::pair<int, int> inkRows(const pc::Canvas& c) {
  int first = -1, last = -1;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.getPixel(x, y) != 0) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

// Where RIPterm's "A" stands below the text's point in its Y_FONT picture:
// the rows of its apex and of its feet (font 1 size 1 at (10,61): apex on
// y 67, feet on y 79; gothic size 10 at (360,216): 260 and 344).
TEST(GraphicsText, StrokedLettersStandInRipTermsBoxes) {
  struct Case {
    int font, size, apex, feet;
  } cases[] = {
      {TRIPLEX_FONT, 1, 6, 18},     {TRIPLEX_FONT, 2, 6, 20},    {SMALL_FONT, 4, 3, 9},
      {SMALL_FONT, 5, 4, 12},       {SMALL_FONT, 6, 5, 15},      {SANS_SERIF_FONT, 1, 7, 19},
      {SANS_SERIF_FONT, 2, 7, 21},  {GOTHIC_FONT, 1, 7, 19},     {GOTHIC_FONT, 2, 7, 21},
      {GOTHIC_FONT, 10, 44, 128},   {SCRIPT_FONT, 1, 10, 22},    {SCRIPT_FONT, 2, 10, 24},
      {SIMPLEX_FONT, 1, 9, 21},     {SIMPLEX_FONT, 2, 9, 23},    {TRIPLEX_SCR_FONT, 1, 6, 18},
      {TRIPLEX_SCR_FONT, 2, 6, 20}, {COMPLEX_FONT, 1, 9, 21},    {COMPLEX_FONT, 2, 9, 23},
      {EUROPEAN_FONT, 1, 8, 33},    {BOLD_FONT, 1, 12, 36},
  };
  for (const Case& k : cases) {
    pc::Canvas c(200, 200);
    c.setTextStyle(k.font, HORIZ_DIR, k.size);
    c.outTextXY(10, 0, "A");
    EXPECT_EQ(inkRows(c), std::make_pair(k.apex, k.feet)) << k.font << " size " << k.size;
  }
}

// The text height is the box from the text's top line to the baseline, so
// that top justification puts the feet of RIPterm's letters where it does.
TEST(GraphicsText, StrokedHeightsReachTheBaseline) {
  pc::Canvas c(1, 1);
  const int triplex[10] = {18, 20, 22, 30, 40, 50, 60, 75, 90, 120};
  const int small[10] = {5, 6, 6, 9, 12, 15, 18, 22, 27, 36};
  for (int size = 1; size <= 10; ++size) {
    c.setTextStyle(TRIPLEX_FONT, HORIZ_DIR, size);
    EXPECT_EQ(c.textHeight("H"), triplex[size - 1]) << size;
    c.setTextStyle(SMALL_FONT, HORIZ_DIR, size);
    EXPECT_EQ(c.textHeight("H"), small[size - 1]) << size;
  }
  c.setTextStyle(EUROPEAN_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(c.textHeight("H"), 55);
  c.setTextStyle(BOLD_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(c.textHeight("H"), 60);
}

// RIPterm's vertical text runs up from its point's y plus the text's width
// less one, so the bottom of its first letter gives RIPterm's width (font 3
// "Aag123_@#%" at (504,10) ends on y 138: 129). Where the Hershey set's
// widths cannot come to RIPterm's sum, within four pixels.
TEST(GraphicsText, StrokedWidthsAreRipTerms) {
  struct Case {
    int font, size;
    const char* text;
    int width, within;
  } cases[] = {
      {TRIPLEX_FONT, 1, "Aag123_@#%", 118, 4},    {SMALL_FONT, 6, "Aag123_@#%", 102, 0},
      {SANS_SERIF_FONT, 1, "Aag123_@#%", 129, 0}, {GOTHIC_FONT, 1, "Aag123_@#%", 122, 0},
      {SCRIPT_FONT, 1, "Aag123_@#%", 119, 0},     {SIMPLEX_FONT, 1, "Aag123_@#%", 119, 0},
      {TRIPLEX_SCR_FONT, 1, "Aag123", 70, 0},     {COMPLEX_FONT, 1, "Aag123", 79, 4},
      {EUROPEAN_FONT, 1, "Aag123", 109, 0},       {BOLD_FONT, 1, "Aag123", 116, 4},
  };
  pc::Canvas c(1, 1);
  for (const Case& k : cases) {
    c.setTextStyle(k.font, HORIZ_DIR, k.size);
    EXPECT_NEAR(c.textWidth(k.text), k.width, k.within) << k.font;
  }
}

TEST(GraphicsText, StrokedWidthsAreTheSumOfTheGlyphAdvances) {
  pc::Canvas c(1, 1);
  for (int font = TRIPLEX_FONT; font <= BOLD_FONT; ++font)
    for (int size : {1, 4, 10}) {
      c.setTextStyle(font, HORIZ_DIR, size);
      int sum = c.textWidth("R") + c.textWidth("i") + c.textWidth("P");
      EXPECT_EQ(c.textWidth("RiP"), sum) << font << " " << size;
      EXPECT_GT(c.textWidth("W"), c.textWidth("i")) << font << " " << size;
      EXPECT_EQ(c.textWidth(""), 0);
    }
  // At size 4 a glyph advances its Hershey width widened to RIPterm's; other
  // sizes scale that whole number of pixels.
  c.setTextStyle(SIMPLEX_FONT, HORIZ_DIR, 4);
  const pc::fonts::StrokeFont& simplex = pc::fonts::strokeFont(SIMPLEX_FONT);
  const pc::fonts::StrokeGlyph& m = simplex.glyphs['M' - 32];
  int units = ((m.right - m.left) * simplex.advancePerMille + 500) / 1000;
  EXPECT_EQ(c.textWidth("M"), units);
  c.setTextStyle(SIMPLEX_FONT, HORIZ_DIR, 8);
  EXPECT_EQ(c.textWidth("M"), units * 5 / 2);
}

TEST(GraphicsText, BadStylesAndJustificationsAreRefused) {
  pc::Canvas c(1, 1);
  c.setTextStyle(SANS_SERIF_FONT, VERT_DIR, 3);
  for (auto s : std::vector<std::array<int, 3>>{{11, 0, 1}, {-1, 0, 1}, {1, 2, 1}, {1, 0, 0}, {1, 0, 11}}) {
    c.setTextStyle(s[0], s[1], s[2]);
    EXPECT_EQ(c.result(), grError);
  }
  c.setTextJustify(3, TOP_TEXT);
  EXPECT_EQ(c.result(), grError);
  c.setTextJustify(LEFT_TEXT, -1);
  EXPECT_EQ(c.result(), grError);
  c.setTextStyle(SANS_SERIF_FONT, HORIZ_DIR, 3);
  EXPECT_EQ(c.textHeight("x"), 24);
}

TEST(GraphicsText, BitmapGlyphsAreTheCodePage437Font) {
  pc::Canvas c(24, 16);
  c.setColor(10);
  c.outTextXY(2, 3, "\xB0");  // light shade
  const uint8_t* glyph = &pc::fonts::cp437_8x8[0xB0 * 8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(c.getPixel(2 + x, 3 + y), (glyph[y] >> (7 - x)) & 1 ? 10 : 0);
  pc::Canvas big(24, 16);
  big.setTextStyle(DEFAULT_FONT, HORIZ_DIR, 2);
  big.outTextXY(0, 0, "\xB0");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(big.getPixel(x, y) == 15, c.getPixel(2 + x / 2, 3 + y / 2) == 10) << x << "," << y;
}

// Cells inside the clip rectangle and cells cut by it draw the same pixels,
// in both write modes.
TEST(GraphicsText, BitmapCellsInsideAndAcrossTheEdgeAlike) {
  for (int mode : {COPY_PUT, XOR_PUT})
    for (int size : {1, 2})
      for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {-5, 4}, {50, 20}, {3, -6}}) {
        pc::Canvas c(64, 32);
        for (int i = 0; i < 64 * 32; ++i) c.pixels()[i] = uint8_t(i % 7);
        pc::Canvas before = c;
        c.setColor(11);
        c.setWriteMode(mode);
        c.setTextStyle(DEFAULT_FONT, HORIZ_DIR, size);
        c.outTextXY(x, y, "\x02S");
        for (int py = 0; py < 32; ++py)
          for (int px = 0; px < 64; ++px) {
            int u = px - x, v = py - y, old = before.getPixel(px, py), want = old;
            if (u >= 0 && v >= 0 && u < 16 * size && v < 8 * size) {
              int code = u / (8 * size) == 0 ? 0x02 : 'S';
              bool bit = (pc::fonts::cp437_8x8[code * 8 + v / size] << (u % (8 * size) / size)) & 0x80;
              if (bit) want = mode == XOR_PUT ? old ^ 11 : 11;
            }
            ASSERT_EQ(c.getPixel(px, py), want) << mode << " size " << size << " at " << x << "," << y;
          }
      }
}

TEST(GraphicsText, CodePage437HasTheGlyphsWhereCodePage865Differs) {
  // Cent, yen and right guillemet: drawn, and unlike the Nordic letters.
  for (int code : {0x9B, 0x9D, 0xAF}) {
    const uint8_t* g = &pc::fonts::cp437_8x16[code * 16];
    int bits = 0;
    for (int r = 0; r < 16; ++r) bits += __builtin_popcount(g[r]);
    EXPECT_GT(bits, 10) << code;
  }
  const uint8_t* guillemet = &pc::fonts::cp437_8x8[0xAF * 8];
  EXPECT_EQ(guillemet[1], 0xCC);  // the two chevrons of the cp850 glyph
}

TEST(GraphicsText, OutTextAdvancesOnlyWhenLeftJustifiedAndHorizontal) {
  pc::Canvas c(200, 100);
  c.moveTo(10, 10);
  c.outText("abcd");
  EXPECT_EQ(c.x(), 42);
  EXPECT_EQ(c.y(), 10);
  c.setTextStyle(GOTHIC_FONT, HORIZ_DIR, 4);
  int w = c.textWidth("Hi");
  c.outText("Hi");
  EXPECT_EQ(c.x(), 42 + w);
  c.setTextJustify(CENTER_TEXT, TOP_TEXT);
  c.outText("Hi");
  EXPECT_EQ(c.x(), 42 + w);
  c.setTextJustify(LEFT_TEXT, TOP_TEXT);
  c.setTextStyle(DEFAULT_FONT, VERT_DIR, 1);
  c.outText("Hi");
  EXPECT_EQ(c.x(), 42 + w);
  c.outTextXY(0, 50, "moves nothing");
  EXPECT_EQ(c.x(), 42 + w);
}

TEST(GraphicsText, JustificationPlacesTheTextAroundThePoint) {
  struct Case {
    int h, v, left, top;
  } cases[] = {
      {LEFT_TEXT, TOP_TEXT, 40, 20},     {CENTER_TEXT, TOP_TEXT, 28, 20},
      {RIGHT_TEXT, TOP_TEXT, 16, 20},    {LEFT_TEXT, BOTTOM_TEXT, 40, 12},
      {LEFT_TEXT, CENTER_TEXT, 40, 16},  {RIGHT_TEXT, BOTTOM_TEXT, 16, 12},
  };
  for (const Case& k : cases) {
    pc::Canvas c(80, 40);
    c.setTextJustify(k.h, k.v);
    c.outTextXY(40, 20, "\xDB\xDB\xDB");  // full blocks: the cells themselves
    EXPECT_EQ(c.getPixel(k.left, k.top), 15);
    EXPECT_EQ(c.getPixel(k.left + 23, k.top + 7), 15);
    EXPECT_EQ(c.getPixel(k.left - 1, k.top), 0);
    EXPECT_EQ(c.getPixel(k.left + 24, k.top + 7), 0);
    EXPECT_EQ(count(c, 15), 24 * 8);
  }
}

// RIPterm's vertical text reads upwards from below its point: the bitmap
// font's cells just left of the point (Y_FONT: size 1 "Aag123_@#%" at
// (324,36) fills x 316-323, y 36-115), a stroked font's top line on the
// point's column (font 1 size 1 at (432,10): its apexes on x 438, six right
// of the point, as they are six below it across).
TEST(GraphicsText, VerticalTextRunsUpFromBelowItsPoint) {
  pc::Canvas c(40, 60);
  c.setTextStyle(DEFAULT_FONT, VERT_DIR, 1);
  c.outTextXY(10, 30, "\xDB\xDB");  // 16 pixels down from y 30, 8 to the left of x 10
  EXPECT_EQ(c.getPixel(2, 30), 15);
  EXPECT_EQ(c.getPixel(9, 45), 15);
  EXPECT_EQ(c.getPixel(10, 30), 0);
  EXPECT_EQ(c.getPixel(2, 46), 0);
  EXPECT_EQ(c.getPixel(2, 29), 0);
  EXPECT_EQ(count(c, 15), 128);
  // Each glyph is turned a quarter counter-clockwise: its row v becomes the
  // column x - 8 + v, its column u the row y + 7 - u.
  pc::Canvas turned(20, 20);
  turned.setTextStyle(DEFAULT_FONT, VERT_DIR, 1);
  turned.outTextXY(12, 2, "\x1A");
  const uint8_t* glyph = &pc::fonts::cp437_8x8[0x1A * 8];
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u)
      EXPECT_EQ(turned.getPixel(4 + v, 9 - u), (glyph[v] >> (7 - u)) & 1 ? 15 : 0) << u << "," << v;
  // Stroked: the box of the horizontal text, turned the same way.
  for (int font = TRIPLEX_FONT; font <= BOLD_FONT; ++font) {
    pc::Canvas across(300, 300), along(300, 300);
    across.setTextStyle(font, HORIZ_DIR, 1);
    along.setTextStyle(font, VERT_DIR, 1);
    across.outTextXY(0, 0, "Aag1");
    along.outTextXY(100, 10, "Aag1");
    int w = along.textWidth("Aag1");
    int x0 = 300, x1 = -1, y0 = 300, y1 = -1, u0 = 300, u1 = -1, v0 = 300, v1 = -1;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        if (along.getPixel(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        if (across.getPixel(x, y)) {
          u0 = std::min(u0, x), u1 = std::max(u1, x);
          v0 = std::min(v0, y), v1 = std::max(v1, y);
        }
      }
    EXPECT_EQ(x0, 100 + v0) << font;
    EXPECT_EQ(x1, 100 + v1) << font;
    EXPECT_EQ(y1, 10 + w - 1 - u0) << font;
    EXPECT_EQ(y0, 10 + w - 1 - u1) << font;
  }
}

TEST(GraphicsText, StrokedTextDrawsWithinItsBox) {
  for (int font = TRIPLEX_FONT; font <= BOLD_FONT; ++font) {
    pc::Canvas c(400, 120);
    c.setTextStyle(font, HORIZ_DIR, 4);
    c.outTextXY(20, 30, "HEH");
    int w = c.textWidth("HEH"), h = c.textHeight("HEH");
    int inside = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 400; ++x) {
        if (c.getPixel(x, y) != 15) continue;
        bool in = x >= 20 - 2 && x <= 20 + w + 2 && y >= 30 - 2 && y <= 30 + h + 2;
        (in ? inside : outside)++;
      }
    EXPECT_GT(inside, 3 * h) << font;
    EXPECT_EQ(outside, 0) << font;
  }
}

TEST(GraphicsText, CharactersWithoutStrokedGlyphsAreSkipped) {
  pc::Canvas c(100, 60);
  c.setTextStyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(c.textWidth("\x01\xC9"), 0);
  c.outTextXY(10, 10, "\x01\xC9");
  EXPECT_EQ(count(c, 15), 0);
}

}  // namespace
