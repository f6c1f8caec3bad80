// Circles, arcs, ellipses, pie slices, polygons and flood fill.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pc/graphics_canvas.h"

namespace {

std::string row(const pc::Canvas& c, int y) {
  std::string s;
  for (int x = 0; x < c.width(); ++x) {
    int v = c.pixels()[y * c.width() + x];
    s += v ? "0123456789ABCDEF"[v] : '.';
  }
  return s;
}

struct Extent {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
};
Extent extent(const pc::Canvas& c, int color) {
  Extent e;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixels()[y * c.width() + x] == color) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        ++e.count;
      }
  return e;
}

TEST(GraphicsShapes, CirclesCorrectTheVerticalRadiusByTheAspectRatio) {
  pc::Canvas c(240, 200);
  c.circle(110, 100, 100);  // vertical radius 100 * 7750 / 10000 = 77
  Extent e = extent(c, 15);
  EXPECT_EQ(e.left, 10);
  EXPECT_EQ(e.right, 210);
  EXPECT_EQ(e.top, 23);
  EXPECT_EQ(e.bottom, 177);
  pc::Canvas s(20, 20);
  s.circle(10, 10, 9);  // 9 * 0.775 = 6.97, truncated to 6
  EXPECT_EQ(extent(s, 15).top, 4);
}

TEST(GraphicsShapes, EllipseOutlinesAreClosedAndSymmetric) {
  pc::Canvas c(21, 11);
  c.ellipse(10, 5, 0, 360, 10, 5);
  EXPECT_EQ(row(c, 0), "......FFFFFFFFF......");
  EXPECT_EQ(row(c, 5), "F...................F");
  for (int y = 0; y < 11; ++y) {
    std::string r = row(c, y);
    EXPECT_EQ(r, std::string(r.rbegin(), r.rend())) << y;
    EXPECT_EQ(r, row(c, 10 - y)) << y;
    EXPECT_NE(r.find('F'), std::string::npos) << y;  // no row of the outline is missing
  }
}

TEST(GraphicsShapes, ArcsGoCounterClockwiseFromThreeOClock) {
  pc::Canvas c(21, 21);
  c.ellipse(10, 10, 0, 90, 8, 8);  // the upper right quarter
  Extent e = extent(c, 15);
  EXPECT_EQ(e.left, 10);
  EXPECT_EQ(e.right, 18);
  EXPECT_EQ(e.top, 2);
  EXPECT_EQ(e.bottom, 10);
  pc::Canvas w(21, 21);
  w.ellipse(10, 10, 270, 90, 8, 8);  // through three o'clock: the right half
  EXPECT_EQ(extent(w, 15).left, 10);
  EXPECT_EQ(extent(w, 15).top, 2);
  EXPECT_EQ(extent(w, 15).bottom, 18);
}

TEST(GraphicsShapes, ZeroToThreeSixtyIsTheWholeEllipse) {
  pc::Canvas a(30, 20), b(30, 20);
  a.ellipse(15, 10, 0, 360, 12, 7);
  b.ellipse(15, 10, 90, 450, 12, 7);
  EXPECT_EQ(std::vector<uint8_t>(a.pixels(), a.pixels() + 600),
            std::vector<uint8_t>(b.pixels(), b.pixels() + 600));
}

TEST(GraphicsShapes, FilledShapesAreFilledAndOutlined) {
  pc::Canvas c(30, 20);
  c.setColor(4);
  c.setFillStyle(SOLID_FILL, 2);
  c.fillEllipse(15, 10, 10, 6);
  EXPECT_EQ(c.getPixel(15, 10), 2);
  EXPECT_EQ(c.getPixel(5, 10), 4);
  EXPECT_EQ(c.getPixel(15, 4), 4);
  EXPECT_EQ(c.getPixel(15, 3), 0);
  pc::Canvas p(30, 20);
  p.setColor(4);
  p.setFillStyle(SOLID_FILL, 2);
  p.pieSlice(15, 10, 0, 90, 12);  // the radii are outlined too
  EXPECT_EQ(p.getPixel(20, 10), 4);
  EXPECT_EQ(p.getPixel(15, 6), 4);
  EXPECT_EQ(p.getPixel(18, 7), 2);
  EXPECT_EQ(p.getPixel(12, 7), 0);  // other quarters stay empty
  EXPECT_EQ(p.getPixel(18, 13), 0);
}

TEST(GraphicsShapes, SectorsFillOnlyBetweenTheirAngles) {
  pc::Canvas c(41, 41);
  c.setFillStyle(SOLID_FILL, 9);
  c.sector(20, 20, 180, 270, 15, 15);  // lower left
  Extent e = extent(c, 9);
  EXPECT_GE(e.left, 5);
  EXPECT_GE(e.top, 20);
  EXPECT_LE(e.right, 20);
  EXPECT_GT(e.count, 100);
}

TEST(GraphicsShapes, HugeShapesAreClippedWithoutVisitingTheirPixels) {
  pc::Canvas c(16, 16);
  c.setFillStyle(SOLID_FILL, 3);
  c.fillEllipse(8, 8, INT_MAX, INT_MAX);
  EXPECT_EQ(extent(c, 3).count, 256);
  c.circle(INT_MIN, INT_MAX, INT_MAX);
  c.sector(0, 0, -INT_MAX, INT_MAX, 1 << 30, 1 << 30);
  int tall[] = {0, INT_MIN, INT_MAX, 8, 0, INT_MAX};
  c.fillPoly(3, tall);
  EXPECT_EQ(extent(c, 3).count, 256 - 16);  // only the polygon's left edge shows
  EXPECT_EQ(extent(c, 15).right, 0);
}

TEST(GraphicsShapes, DrawPolyJoinsItsPointsAndFillPolyClosesThem) {
  pc::Canvas c(8, 6);
  int pts[] = {1, 1, 6, 1, 6, 4};
  c.drawPoly(3, pts);
  EXPECT_EQ(row(c, 1), ".FFFFFF.");
  EXPECT_EQ(row(c, 4), "......F.");
  EXPECT_EQ(c.getPixel(3, 2), 0);  // not closed
  pc::Canvas f(8, 6);
  f.setColor(1);
  f.setFillStyle(SOLID_FILL, 5);
  int square[] = {1, 1, 6, 1, 6, 4, 1, 4};
  f.fillPoly(4, square);
  EXPECT_EQ(row(f, 0), "........");
  EXPECT_EQ(row(f, 1), ".111111.");
  EXPECT_EQ(row(f, 2), ".155551.");
  EXPECT_EQ(row(f, 4), ".111111.");
}

TEST(GraphicsShapes, FillPolyUsesTheEvenOddRule) {
  pc::Canvas c(11, 11);
  c.setColor(1);
  c.setFillStyle(SOLID_FILL, 5);
  // A square with a square hole, as one path.
  int ring[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3};
  c.fillPoly(10, ring);
  EXPECT_EQ(c.getPixel(1, 5), 5);
  EXPECT_EQ(c.getPixel(5, 5), 0);
}

TEST(GraphicsFlood, FillsUpToTheBorderColour) {
  pc::Canvas c(12, 8);
  c.setColor(7);
  c.line(0, 3, 11, 3);  // not the border colour: filled over inside
  c.setColor(4);
  c.rectangle(2, 1, 9, 6);
  c.setFillStyle(SOLID_FILL, 2);
  c.floodFill(5, 2, 4);
  EXPECT_EQ(row(c, 0), "............");
  EXPECT_EQ(row(c, 1), "..44444444..");
  EXPECT_EQ(row(c, 3), "774222222477");
  EXPECT_EQ(row(c, 5), "..42222224..");
  EXPECT_EQ(row(c, 7), "............");
}

TEST(GraphicsFlood, StopsAtTheScreenEdgeAndTheViewport) {
  pc::Canvas c(10, 6);
  c.setFillStyle(SOLID_FILL, 3);
  c.floodFill(4, 4, 15);  // no border at all: the whole screen
  EXPECT_EQ(extent(c, 3).count, 60);
  pc::Canvas v(10, 6);
  v.setViewport(2, 1, 6, 3, true);
  v.setFillStyle(SOLID_FILL, 3);
  v.floodFill(1, 1, 15);
  Extent e = extent(v, 3);
  EXPECT_EQ(e.count, 15);
  EXPECT_EQ(e.left, 2);
  EXPECT_EQ(e.bottom, 3);
}

TEST(GraphicsFlood, PatternsMayPaintTheBorderColourWithoutStoppingTheFill) {
  pc::Canvas c(16, 8);
  c.setColor(4);
  c.rectangle(0, 0, 15, 7);
  c.setFillStyle(XHATCH_FILL, 4);  // paints border-coloured pixels as it goes
  c.floodFill(7, 3, 4);
  pc::Canvas expect(16, 8);
  expect.setColor(4);
  expect.rectangle(0, 0, 15, 7);
  expect.setViewport(1, 1, 14, 6, true);
  expect.setFillStyle(XHATCH_FILL, 4);
  expect.bar(0, 0, 13, 5);
  EXPECT_EQ(std::vector<uint8_t>(c.pixels(), c.pixels() + 128),
            std::vector<uint8_t>(expect.pixels(), expect.pixels() + 128));
}

TEST(GraphicsFlood, ASeedOnTheBorderOrOutsideTheViewportDoesNothing) {
  pc::Canvas c(8, 8);
  c.setColor(4);
  c.line(0, 4, 7, 4);
  c.setFillStyle(SOLID_FILL, 2);
  c.floodFill(3, 4, 4);
  c.setViewport(0, 0, 3, 3, true);
  c.floodFill(5, 5, 4);
  c.floodFill(-1, 0, 4);
  EXPECT_EQ(extent(c, 2).count, 0);
}

}  // namespace
