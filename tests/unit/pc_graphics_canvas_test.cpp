// Viewport, clipping, lines, styles, bars and palette on small frame buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/graphics_canvas.h"

namespace {

// One character per pixel: '.' for 0, hex digit otherwise.
std::string row(const pc::Canvas& c, int y) {
  std::string s;
  for (int x = 0; x < c.width(); ++x) s += "0123456789ABCDEF"[c.pixels()[y * c.width() + x]];
  for (char& ch : s) if (ch == '0') ch = '.';
  return s;
}

std::vector<uint8_t> snapshot(const pc::Canvas& c) {
  return {c.pixels(), c.pixels() + c.width() * c.height()};
}

int count(const pc::Canvas& c, int color) {
  int n = 0;
  for (int i = 0; i < c.width() * c.height(); ++i) n += c.pixels()[i] == color;
  return n;
}

TEST(GraphicsCanvas, LineStylesRunFromBitZeroAndRestartEverySixteenPixels) {
  struct Case {
    int style;
    unsigned pattern;
    const char* pixels;
  } cases[] = {
      {SOLID_LINE, 0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {DOTTED_LINE, 0, "..FF..FF..FF..FF..FF..FF..FF..FF"},   // CCCCh
      {CENTER_LINE, 0, "...FFFF...FFFFFF...FFFF...FFFFFF"},  // FC78h
      {DASHED_LINE, 0, "...FFFFF...FFFFF...FFFFF...FFFFF"},  // F8F8h
      {USERBIT_LINE, 0x0003, "FF..............FF.............."},
  };
  for (const Case& k : cases) {
    pc::Canvas c(32, 1);
    c.setLineStyle(k.style, k.pattern, NORM_WIDTH);
    c.line(0, 0, 31, 0);
    EXPECT_EQ(row(c, 0), k.pixels) << "style " << k.style;
  }
}

TEST(GraphicsCanvas, LinesAreSteppedFromTheEndWithTheSmallerY) {
  pc::Canvas c(8, 8);
  c.setLineStyle(USERBIT_LINE, 0x0001, NORM_WIDTH);
  c.line(2, 7, 2, 0);  // upwards: the pattern starts at the top
  EXPECT_EQ(c.getPixel(2, 0), 15);
  EXPECT_EQ(c.getPixel(2, 7), 0);
  c.line(7, 3, 3, 3);  // level: the pattern starts at the first end point
  EXPECT_EQ(c.getPixel(7, 3), 15);
  EXPECT_EQ(c.getPixel(3, 3), 0);
}

// The sunbursts of RIPterm 1.54 pin where a pattern starts: the dotted line
// (178,50)-(203,50) is lit at its 3rd, 4th, 7th, 8th... pixels from its first
// point, the line (170,34)-(184,14) from its upper end, and each of the three
// lines of a thick one repeats the pattern in step.
TEST(GraphicsCanvas, ThickStyledLinesRepeatThePatternOnEveryLineInStep) {
  pc::Canvas c(12, 20);
  c.setLineStyle(DOTTED_LINE, 0, THICK_WIDTH);
  c.line(7, 16, 5, 2);  // upwards, mostly vertical: neighbours left and right
  for (int y = 2; y <= 16; ++y) {
    std::string r = row(c, y);
    bool lit = ((y - 2) & 2) != 0;
    EXPECT_EQ(std::count(r.begin(), r.end(), 'F'), lit ? 3 : 0) << y;
  }
}

// Integer stepping draws the pixels of the rounding formula it replaced, in
// every direction and for the pieces of lines that clipping leaves, however
// far off the screen they start.
TEST(GraphicsCanvas, LineSteppingMatchesTheRoundingFormula) {
  std::mt19937 random(19);
  auto coordinate = [&](int spread) { return int(random() % (2 * spread + 1)) - spread; };
  const pc::LineBox box{3, 2, 36, 27};
  for (int n = 0; n < 3000; ++n) {
    int spread = n % 10 == 0 ? INT_MAX / 2 : n % 3 == 0 ? 400 : 40;
    int x0 = coordinate(spread) + 20, y0 = coordinate(spread) + 15;
    int x1 = coordinate(spread) + 20, y1 = coordinate(spread) + 15;
    unsigned pattern = random() & 0xFFFF;
    pc::Canvas stepped(40, 30), formula(40, 30);
    stepped.setViewport(3, 2, 36, 27, true);
    stepped.setLineStyle(USERBIT_LINE, pattern, NORM_WIDTH);
    stepped.line(x0 - 3, y0 - 2, x1 - 3, y1 - 2);
    // Step i of the major axis, from the end with the smaller y, has the
    // minor offset (2 i minor + major) / (2 major), rounded down.
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    if (pc::clipLine(ax, ay, bx, by, box)) {
      if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
      }
      int64_t dx = std::llabs(bx - ax), dy = by - ay, sx = bx < ax ? -1 : 1;
      bool xMajor = dx >= dy;
      int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
      for (int64_t i = 0; i <= major; ++i) {
        if (!((pattern >> (i & 15)) & 1)) continue;
        int64_t m = major ? int64_t((__int128(2) * i * minor + major) / (__int128(2) * major)) : 0;
        int64_t x = xMajor ? ax + sx * i : ax + sx * m, y = xMajor ? ay + m : ay + i;
        formula.putPixel(int(x), int(y), 15);
      }
    }
    ASSERT_EQ(snapshot(stepped), snapshot(formula))
        << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") pattern " << pattern;
  }
}

// RIPterm 1.54 cuts a line at the viewport before stepping it, each outside
// end moved onto the edge it crosses, the new coordinate counted from that
// end and rounded towards zero. v_VIEW's polygon edge (324,190)-(360,233), cut
// at the bottom row 216, ends at (346,216) and so is lit at (338,206), where
// the whole line would have been at 337; its edge (360,233)-(305,207) ends at
// (325,216).
TEST(GraphicsCanvas, LinesAreCutAtTheViewportBeforeTheyAreStepped) {
  struct Case {
    int64_t x0, y0, x1, y1, cx0, cy0, cx1, cy1;
  } cases[] = {
      {324, 190, 360, 233, 324, 190, 346, 216},
      {360, 233, 305, 207, 325, 216, 305, 207},
      {300, 100, 500, 100, 300, 100, 468, 100},  // level: only x moves
      {300, 10, 300, 300, 300, 36, 300, 216},
  };
  const pc::LineBox box{288, 36, 468, 216};
  for (const Case& k : cases) {
    int64_t x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
    ASSERT_TRUE(pc::clipLine(x0, y0, x1, y1, box));
    EXPECT_EQ(std::vector<int64_t>({x0, y0, x1, y1}),
              std::vector<int64_t>({k.cx0, k.cy0, k.cx1, k.cy1}));
  }
  int64_t x0 = 0, y0 = 0, x1 = 100, y1 = 20;
  EXPECT_FALSE(pc::clipLine(x0, y0, x1, y1, box));  // passes above it
  pc::Canvas c(640, 350);
  c.setViewport(288, 36, 468, 216, true);
  c.line(324 - 288, 190 - 36, 360 - 288, 233 - 36);
  EXPECT_EQ(c.getPixel(338 - 288, 206 - 36), 15);
  EXPECT_EQ(c.getPixel(337 - 288, 206 - 36), 0);
}

TEST(GraphicsCanvas, RefusedLineStylesKeepTheOldOne) {
  pc::Canvas c(16, 1);
  c.setLineStyle(DOTTED_LINE, 0, NORM_WIDTH);
  for (auto [style, thickness] : std::vector<std::pair<int, int>>{{5, 1}, {-1, 1}, {0, 2}, {0, 0}, {4, 4}}) {
    c.setLineStyle(style, 0xFFFF, thickness);
    EXPECT_EQ(c.result(), grError);
  }
  c.line(0, 0, 15, 0);
  EXPECT_EQ(row(c, 0), "..FF..FF..FF..FF");
  EXPECT_EQ(c.result(), grOk);
}

TEST(GraphicsCanvas, ThickLinesAddTheNeighboursAcrossTheMainDirection) {
  pc::Canvas c(9, 9);
  c.setLineStyle(SOLID_LINE, 0, THICK_WIDTH);
  c.line(1, 4, 7, 5);  // mostly horizontal: rows above and below
  EXPECT_EQ(row(c, 2), ".........");
  EXPECT_EQ(row(c, 3), ".FFF.....");
  EXPECT_EQ(row(c, 5), ".FFFFFFF.");
  EXPECT_EQ(row(c, 4), ".FFFFFFF.");
  EXPECT_EQ(row(c, 6), "....FFFF.");
  pc::Canvas v(5, 4);
  v.setLineStyle(SOLID_LINE, 0, THICK_WIDTH);
  v.line(2, 0, 2, 3);  // vertical: columns left and right
  for (int y = 0; y < 4; ++y) EXPECT_EQ(row(v, y), ".FFF.");
}

TEST(GraphicsCanvas, ViewportsAreRelativeAndRefusedWhenInvertedOrOffTheScreen) {
  pc::Canvas c(20, 10);
  c.setViewport(5, 2, 14, 7, true);
  c.moveTo(3, 3);
  c.setViewport(5, 2, 14, 7, true);
  EXPECT_EQ(c.x(), 0);
  EXPECT_EQ(c.y(), 0);
  c.putPixel(0, 0, 9);
  EXPECT_EQ(c.pixels()[2 * 20 + 5], 9);
  for (auto r : std::vector<std::array<int, 4>>{
           {6, 2, 5, 7}, {5, 8, 14, 7}, {-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, 20, 5}, {0, 0, 5, 10}}) {
    c.moveTo(1, 1);
    c.setViewport(r[0], r[1], r[2], r[3], true);
    EXPECT_EQ(c.result(), grError);
    EXPECT_EQ(c.x(), 1);  // nothing changed
  }
  c.putPixel(1, 0, 9);
  EXPECT_EQ(c.pixels()[2 * 20 + 6], 9);
}

TEST(GraphicsCanvas, ClippingHoldsAtEveryEdgeOfTheViewport) {
  pc::Canvas c(20, 12);
  c.setViewport(4, 3, 13, 8, true);
  c.setColor(3);
  // Lines far past each edge, a bar and a rectangle bigger than the viewport.
  c.line(-100, -50, 200, 90);
  c.line(-1000000, 2, 1000000, 2);
  c.line(4, -1000000, 4, 1000000);
  c.bar(-5, -5, 50, 50);
  c.rectangle(-3, -3, 12, 8);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inside = x >= 4 && x <= 13 && y >= 3 && y <= 8;
      if (!inside) {
        EXPECT_EQ(c.pixels()[y * 20 + x], 0) << x << "," << y;
      }
    }
  EXPECT_EQ(c.getPixel(0, 0), 15);  // the bar reached the corners
  EXPECT_EQ(c.getPixel(9, 5), 15);
}

TEST(GraphicsCanvas, WithoutClippingDrawingReachesTheScreenEdgeAndNoFurther) {
  pc::Canvas c(10, 6);
  c.setViewport(3, 2, 5, 3, false);
  c.line(-3, -2, 100, -2);  // the top screen row
  EXPECT_EQ(row(c, 0), "FFFFFFFFFF");
  c.line(-4, 0, -4, 1000);  // left of the screen: nothing
  EXPECT_EQ(c.pixels()[5 * 10 + 0], 0);
}

TEST(GraphicsCanvas, ClearViewportUsesTheBackgroundAndHomesThePosition) {
  pc::Canvas c(8, 4);
  c.setColor(7);
  c.bar(0, 0, 7, 3);
  c.setViewport(2, 1, 5, 2, true);
  c.setBkColor(4);
  c.moveTo(3, 1);
  c.clearViewport();
  EXPECT_EQ(c.x(), 0);
  EXPECT_EQ(c.y(), 0);
  EXPECT_EQ(row(c, 0), "FFFFFFFF");
  EXPECT_EQ(row(c, 1), "FF4444FF");
  EXPECT_EQ(row(c, 2), "FF4444FF");
}

TEST(GraphicsCanvas, LineToMovesThePositionAndLineDoesNot) {
  pc::Canvas c(10, 10);
  c.moveTo(1, 1);
  c.lineTo(5, 6);
  EXPECT_EQ(c.x(), 5);
  EXPECT_EQ(c.y(), 6);
  c.line(0, 0, 9, 9);
  c.rectangle(0, 0, 3, 3);
  c.bar(0, 0, 2, 2);
  EXPECT_EQ(c.x(), 5);
  EXPECT_EQ(c.y(), 6);
  EXPECT_EQ(c.getPixel(1, 1), 15);
  EXPECT_EQ(c.getPixel(5, 6), 15);
}

TEST(GraphicsCanvas, XorTwiceRestoresLinesAndOutlines) {
  pc::Canvas c(40, 30);
  c.setFillStyle(HATCH_FILL, 6);
  c.bar(0, 0, 39, 29);
  auto before = snapshot(c);
  c.setWriteMode(XOR_PUT);
  c.setColor(13);
  int poly[] = {2, 2, 30, 5, 20, 25, 2, 2};
  for (int pass = 0; pass < 2; ++pass) {
    c.line(0, 0, 39, 17);
    c.rectangle(3, 4, 30, 20);
    c.circle(20, 15, 9);
    c.drawPoly(4, poly);
    c.setLineStyle(DASHED_LINE, 0, THICK_WIDTH);
    c.line(5, 28, 35, 1);
    c.ellipse(20, 15, 30, 250, 12, 8);
    c.setLineStyle(SOLID_LINE, 0, NORM_WIDTH);
    if (pass == 0) {
      EXPECT_NE(snapshot(c), before);
    }
  }
  EXPECT_EQ(snapshot(c), before);
}

TEST(GraphicsCanvas, XorRectangleCornersAreDrawnOnce) {
  pc::Canvas c(6, 5);
  c.setWriteMode(XOR_PUT);
  c.rectangle(0, 0, 5, 4);
  EXPECT_EQ(row(c, 0), "FFFFFF");
  EXPECT_EQ(row(c, 2), "F....F");
  EXPECT_EQ(row(c, 4), "FFFFFF");
}

TEST(GraphicsCanvas, WriteModesOtherThanCopyAndXorAreRefused) {
  pc::Canvas c(4, 1);
  c.setWriteMode(XOR_PUT);
  c.setWriteMode(OR_PUT);
  EXPECT_EQ(c.result(), grError);
  c.line(0, 0, 3, 0);
  c.line(0, 0, 1, 0);
  EXPECT_EQ(row(c, 0), "..FF");
}

TEST(GraphicsCanvas, FillPatternsAreAlignedToTheScreen) {
  pc::Canvas c(16, 8);
  c.setBkColor(1);
  c.setFillStyle(LTSLASH_FILL, 14);  // 01 02 04 08 10 20 40 80
  c.setViewport(3, 0, 15, 7, true);
  c.bar(0, 0, 12, 7);
  EXPECT_EQ(row(c, 0), "...1111E1111111E");
  EXPECT_EQ(row(c, 7), "...11111E1111111");
  c.setBkColor(2);
  c.setFillStyle(EMPTY_FILL, 14);
  c.bar(0, 0, 0, 0);
  EXPECT_EQ(c.pixels()[3], 2);  // the background colour
}

TEST(GraphicsCanvas, EveryPredefinedFillMatchesItsRows) {
  const uint8_t rows[12][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 255, 255, 255, 255, 255},
      {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}, {1, 2, 4, 8, 16, 32, 64, 128},
      {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
      {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
      {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0}, {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}};
  for (int p = 0; p < 12; ++p) {
    pc::Canvas c(8, 8);
    c.setFillStyle(p, 2);
    c.bar(0, 0, 7, 7);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(c.getPixel(x, y), (rows[p][y] >> (7 - x)) & 1 ? 2 : 0) << p;
  }
}

TEST(GraphicsCanvas, FillStylesTwelveAndAboveAreRefused) {
  pc::Canvas c(8, 1);
  c.setFillStyle(SOLID_FILL, 5);
  c.setFillStyle(USER_FILL, 3);
  EXPECT_EQ(c.result(), grError);
  c.setFillStyle(40, 3);
  EXPECT_EQ(c.result(), grError);
  c.bar(0, 0, 7, 0);
  EXPECT_EQ(row(c, 0), "55555555");
}

TEST(GraphicsCanvas, UserFillPatternsUseTheirRows) {
  pc::Canvas c(8, 2);
  const uint8_t pattern[8] = {0xF0, 0x0F, 0, 0, 0, 0, 0, 0};
  c.setFillPattern(pattern, 12);
  c.bar(0, 0, 7, 1);
  EXPECT_EQ(row(c, 0), "CCCC....");
  EXPECT_EQ(row(c, 1), "....CCCC");
}

TEST(GraphicsCanvas, PixelsOutsideTheScreenAreNeitherWrittenNorRead) {
  pc::Canvas c(4, 4);
  c.setViewport(1, 1, 2, 2, false);
  c.putPixel(-2, -2, 7);  // (-1, -1) on the screen
  c.putPixel(3, 3, 7);    // (4, 4)
  EXPECT_EQ(count(c, 7), 0);
  EXPECT_EQ(c.getPixel(-2, -2), 0);
  c.putPixel(-1, -1, 7);
  EXPECT_EQ(c.getPixel(-1, -1), 7);
}

TEST(GraphicsCanvas, DefaultPaletteAndItsColours) {
  pc::Canvas c(1, 1);
  PALETTETYPE p = c.palette();
  EXPECT_EQ(p.size, 16);
  const uint8_t values[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(p.colors[i], values[i]);
    const uint8_t* e = c.rgbPalette()[i];
    EXPECT_EQ(uint32_t(e[0] << 16 | e[1] << 8 | e[2]), rgb[i]) << i;
  }
}

TEST(GraphicsCanvas, PaletteEntriesChangeAndBadOnesAreRefused) {
  pc::Canvas c(1, 1);
  c.setPalette(3, 36);  // 100100: red at AAh and at 55h
  EXPECT_EQ(c.rgbPalette()[3][0], 0xFF);
  EXPECT_EQ(c.palette().colors[3], 36);
  c.setPalette(16, 1);
  EXPECT_EQ(c.result(), grError);
  c.setPalette(2, 64);
  EXPECT_EQ(c.result(), grError);
  EXPECT_EQ(c.palette().colors[2], 2);
  PALETTETYPE all{16, {63, 62, 61, 60, 59, 58, 57, 56, 7, 20, 5, 4, 3, 2, 1, 0xFF}};
  c.setAllPalette(all);
  PALETTETYPE got = c.palette();
  EXPECT_EQ(got.colors[0], 63);
  EXPECT_EQ(got.colors[14], 1);
  EXPECT_EQ(got.colors[15], 63);  // an entry above 63 stays as it was
}

}  // namespace
