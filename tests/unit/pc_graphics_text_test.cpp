// Text width and height per font and size, the bitmap glyphs, justification,
// direction and the position after text out.
#include <gtest/gtest.h>

#include <array>
#include <string>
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

TEST(GraphicsText, StrokedHeightsFollowTheSizeScale) {
  pc::Canvas c(1, 1);
  // Size 4 is the fonts' own size; the others scale it by 3/5 ... 4.
  const int triplex[10] = {12, 14, 15, 21, 28, 35, 42, 52, 63, 84};
  const int small[10] = {3, 4, 4, 6, 8, 10, 12, 15, 18, 24};
  for (int size = 1; size <= 10; ++size) {
    c.setTextStyle(TRIPLEX_FONT, HORIZ_DIR, size);
    EXPECT_EQ(c.textHeight("H"), triplex[size - 1]) << size;
    c.setTextStyle(SMALL_FONT, HORIZ_DIR, size);
    EXPECT_EQ(c.textHeight("H"), small[size - 1]) << size;
  }
  c.setTextStyle(EUROPEAN_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(c.textHeight("H"), 42);
  c.setTextStyle(BOLD_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(c.textHeight("H"), 40);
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
  c.setTextStyle(SIMPLEX_FONT, HORIZ_DIR, 4);
  const pc::fonts::StrokeGlyph& m = pc::fonts::strokeFont(SIMPLEX_FONT).glyphs['M' - 32];
  EXPECT_EQ(c.textWidth("M"), m.right - m.left);
  c.setTextStyle(SIMPLEX_FONT, HORIZ_DIR, 8);
  EXPECT_EQ(c.textWidth("M"), (m.right - m.left) * 5 / 2);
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
  EXPECT_EQ(c.textHeight("x"), 15);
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

TEST(GraphicsText, VerticalTextRunsUpwards) {
  pc::Canvas c(40, 60);
  c.setTextStyle(DEFAULT_FONT, VERT_DIR, 1);
  c.outTextXY(10, 50, "\xDB\xDB");  // 16 pixels up from y 50, 8 to the right of x 10
  EXPECT_EQ(c.getPixel(10, 50), 15);
  EXPECT_EQ(c.getPixel(17, 35), 15);
  EXPECT_EQ(c.getPixel(10, 34), 0);
  EXPECT_EQ(c.getPixel(18, 50), 0);
  EXPECT_EQ(count(c, 15), 128);
  // Each glyph is turned a quarter counter-clockwise: its row v becomes the
  // column x + v, its column u the row y - u.
  pc::Canvas turned(20, 20);
  turned.setTextStyle(DEFAULT_FONT, VERT_DIR, 1);
  turned.outTextXY(4, 12, "\x1A");
  const uint8_t* glyph = &pc::fonts::cp437_8x8[0x1A * 8];
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u)
      EXPECT_EQ(turned.getPixel(4 + v, 12 - u), (glyph[v] >> (7 - u)) & 1 ? 15 : 0) << u << "," << v;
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
