// Circles, arcs, ellipses, pie slices, polygons and flood fill.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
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

// An arc keeps the outline pixels from its start direction up to, not
// including, its end direction: the quarter from 0 to 90 degrees leaves out
// the pixel straight above the centre, and the half from 270 keeps the one
// straight below.
TEST(GraphicsShapes, ArcsGoCounterClockwiseFromThreeOClock) {
  pc::Canvas c(21, 21);
  c.ellipse(10, 10, 0, 90, 8, 8);  // the upper right quarter
  Extent e = extent(c, 15);
  EXPECT_EQ(c.getPixel(10, 2), 0);
  EXPECT_EQ(c.getPixel(18, 10), 15);
  EXPECT_EQ(e.left, 11);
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

// Rows of a shape drawn around the middle of a canvas just big enough for it.
std::vector<std::string> rows(const std::function<void(pc::Canvas&, int, int)>& draw, int halfWidth,
                              int halfHeight) {
  pc::Canvas c(2 * halfWidth + 1, 2 * halfHeight + 1);
  draw(c, halfWidth, halfHeight);
  std::vector<std::string> out;
  for (int y = 0; y < c.height(); ++y) {
    std::string r = row(c, y);
    for (char& ch : r)
      if (ch != '.') ch = 'F';
    out.push_back(r);
  }
  return out;
}

// The outlines of RIPterm 1.54 (COVAI), row for row: a thin outline has one
// pixel per step, diagonal steps included; a thick one is the polygon through
// its points at every whole degree, rounded down, joined by thick lines,
// which puts it half a pixel left of and below the thin one and spikes its
// top; radius 0 draws a thin outline of radius 1 and no thick one.
TEST(GraphicsShapes, OutlinesAsRipTermDrawsThem) {
  using Draw = std::function<void(pc::Canvas&, int, int)>;
  auto thin = [](int rx, int ry) -> Draw {
    return [=](pc::Canvas& c, int x, int y) { c.ellipse(x, y, 0, 360, rx, ry); };
  };
  auto thick = [](int rx, int ry) -> Draw {
    return [=](pc::Canvas& c, int x, int y) {
      c.setLineStyle(SOLID_LINE, 0, THICK_WIDTH);
      c.ellipse(x, y, 0, 360, rx, ry);
    };
  };
  struct Case {
    const char* name;
    Draw draw;
    int halfWidth, halfHeight;
    std::vector<std::string> pixels;
  } cases[] = {
      {"circle (36,36) radius 10, vertical radius 7",
       [](pc::Canvas& c, int x, int y) { c.circle(x, y, 10); }, 10, 7,
       {".......FFFFFFF.......", "....FFF.......FFF....", "...F.............F...",
        "..F...............F..", ".F.................F.", "F...................F",
        "F...................F", "F...................F", "F...................F",
        "F...................F", ".F.................F.", "..F...............F..",
        "...F.............F...", "....FFF.......FFF....", ".......FFFFFFF......."}},
      {"oval radii 0, 0", thin(0, 0), 2, 2, {".....", "..F..", ".F.F.", "..F..", "....."}},
      {"thick oval radii 0, 0", thick(0, 0), 2, 2, {".....", ".....", ".....", ".....", "....."}},
      {"thick oval radii 0, 1", thick(0, 1), 1, 2, {"...", "FFF", "FFF", "FFF", ".F."}},
      {"thick oval radii 2, 2", thick(2, 2), 3, 3,
       {"...F...", ".FFFF..", "FFFFFF.", "FFFFFF.", "FFFFFF.", "FFFFFF.", ".FFFF.."}},
      {"thick circle radius 2", [](pc::Canvas& c, int x, int y) {
         c.setLineStyle(SOLID_LINE, 0, THICK_WIDTH);
         c.circle(x, y, 2);
       }, 3, 2, {"...F...", ".FFFFF.", "FFFFFF.", "FFFFFF.", ".FFFF.."}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(rows(k.draw, k.halfWidth, k.halfHeight), k.pixels) << k.name;
}

// Where RIPterm 1.54's arcs begin and end (COVAI): the pixels whose direction
// from the centre lies from the start point up to, not including, the end
// point, both rounded towards zero. The 29 x 10 arc from 36 to 288 degrees
// keeps (24,-6) and (8,10) but not (25,-5) or (9,9) (y down); the one from
// 216 to 72 goes round through 0 degrees.
TEST(GraphicsShapes, ArcsStartAndEndAsRipTermsDo) {
  pc::Canvas c(80, 40);
  c.ellipse(40, 20, 36, 288, 29, 10);
  EXPECT_EQ(c.getPixel(40 + 24, 20 - 6), 15);
  EXPECT_EQ(c.getPixel(40 + 25, 20 - 5), 0);
  EXPECT_EQ(c.getPixel(40 + 8, 20 + 10), 15);
  EXPECT_EQ(c.getPixel(40 + 9, 20 + 9), 0);
  pc::Canvas w(80, 80);
  w.ellipse(40, 40, 216, 72, 29, 29);
  EXPECT_EQ(w.getPixel(40 + 29, 40), 15);       // through three o'clock
  EXPECT_EQ(w.getPixel(40 - 29, 40), 0);        // not through nine
  EXPECT_EQ(w.getPixel(40 + 9, 40 - 28), 15);   // just past 72 degrees
  EXPECT_EQ(w.getPixel(40 + 8, 40 - 28), 0);
  EXPECT_EQ(w.getPixel(40 - 23, 40 + 17), 15);  // just past 216
  EXPECT_EQ(w.getPixel(40 - 24, 40 + 16), 0);
}

// RIPterm 1.54's pie slices (COVAI): the radii run to the points of the start
// and end angles rounded down, the arc between them is thin, and the wedge is
// filled up to a pixel past the radii above the centre and half a pixel short
// of them below it. A slice whose start is past its end fills from the
// smaller angle to the larger; one whose start equals its end is its centre
// pixel alone; a whole one shows its radius at the start angle.
TEST(GraphicsShapes, PieSlicesAsRipTermDrawsThem) {
  auto pie = [](int start, int end, int rx, int ry) {
    auto c = std::make_unique<pc::Canvas>(80, 80);
    c->setColor(10);
    c->setFillStyle(SOLID_FILL, 1);
    c->sector(40, 40, start, end, rx, ry);
    return c;
  };
  auto narrow = pie(108, 72, 29, 29);  // COVAI iD08R30200T0T: 72 to 108 degrees
  EXPECT_EQ(narrow->getPixel(40 - 9, 40 - 25), 1);  // past the radius at (-8,-25)
  EXPECT_EQ(narrow->getPixel(40 - 8, 40 - 25), 10);
  EXPECT_EQ(narrow->getPixel(40 + 9, 40 - 25), 1);  // past the radius at (7,-25)
  EXPECT_EQ(narrow->getPixel(40 + 7, 40 - 25), 10);
  EXPECT_EQ(narrow->getPixel(40, 40 + 5), 0);
  auto turned = pie(288, 180, 29, 29);  // COVAI iB05080500T0T: 180 to 288 degrees
  EXPECT_EQ(turned->getPixel(40 - 16, 40 + 15), 1);
  EXPECT_EQ(turned->getPixel(40, 40 + 25), 1);
  EXPECT_EQ(turned->getPixel(40, 40 - 15), 0);
  EXPECT_EQ(turned->getPixel(40 + 14, 40 - 5), 0);
  EXPECT_EQ(turned->getPixel(40 + 5, 40 + 19), 10);  // the radius to (8,28)
  EXPECT_EQ(turned->getPixel(40 + 6, 40 + 19), 0);   // short of it below the centre
  auto none = pie(72, 72, 29, 29);
  EXPECT_EQ(none->getPixel(40, 40), 10);
  EXPECT_EQ(extent(*none, 10).count + extent(*none, 1).count, 1);
  auto whole = pie(0, 360, 29, 29);
  for (int x = 40; x <= 69; ++x) EXPECT_EQ(whole->getPixel(x, 40), 10) << x;
  EXPECT_EQ(whole->getPixel(40 - 10, 40), 1);
}

// A filled ellipse fills the inside of its thin outline, so the fill never
// reaches past it: 22 rows above the centre of COVAI's 10 x 29 oval the fill
// spans 5 pixels either side, inside the outline at 6, where a rounded half
// width would reach 7. A thick filled shape widens that outline by a pixel
// each way.
TEST(GraphicsShapes, FillsKeepInsideTheOutline) {
  pc::Canvas c(30, 70);
  c.setColor(14);
  c.setFillStyle(SOLID_FILL, 9);
  c.fillEllipse(15, 35, 10, 29);
  EXPECT_EQ(row(c, 35 - 22), ".........E99999999999E........");
  pc::Canvas t(31, 31);
  t.setColor(14);
  t.setLineStyle(SOLID_LINE, 0, THICK_WIDTH);
  t.setFillStyle(SOLID_FILL, 9);
  t.fillEllipse(15, 15, 10, 10);
  EXPECT_EQ(row(t, 15 - 11), "............EEEEEEE............");  // above the top run
  EXPECT_EQ(row(t, 15).substr(4, 4), "EEE9");
  EXPECT_EQ(row(t, 15).substr(4, 3), "EEE");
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
  // Centres far away, outlines through the canvas.
  pc::Canvas tip(16, 16);
  tip.setFillStyle(SOLID_FILL, 3);
  tip.fillEllipse(-1000000000, 8, 1000000008, 1000000);  // the right end at (8, 8)
  EXPECT_EQ(tip.getPixel(8, 8), 15);
  EXPECT_EQ(tip.getPixel(7, 8), 3);
  EXPECT_EQ(tip.getPixel(9, 8), 0);
  pc::Canvas top(16, 16);
  top.setFillStyle(SOLID_FILL, 3);
  top.setLineStyle(SOLID_LINE, 0, THICK_WIDTH);
  top.sector(8, 1000000008, 80, 100, 1000000, 1000000000);  // the top at (8, 8)
  EXPECT_EQ(row(top, 6), "................");
  EXPECT_EQ(row(top, 7), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(row(top, 10), "3333333333333333");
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

// The whole screen, or the whole viewport, but for its bottom right pixel,
// which RIPterm 1.54's fill never paints (F_FILL2 and v_VIEW leave (639,349)
// black after filling everything around it).
TEST(GraphicsFlood, StopsAtTheScreenEdgeAndTheViewport) {
  pc::Canvas c(10, 6);
  c.setFillStyle(SOLID_FILL, 3);
  c.floodFill(4, 4, 15);  // no border at all: the whole screen
  EXPECT_EQ(extent(c, 3).count, 59);
  EXPECT_EQ(c.getPixel(9, 5), 0);
  pc::Canvas v(10, 6);
  v.setViewport(2, 1, 6, 3, true);
  v.setFillStyle(SOLID_FILL, 3);
  v.floodFill(1, 1, 15);
  Extent e = extent(v, 3);
  EXPECT_EQ(e.count, 14);
  EXPECT_EQ(e.left, 2);
  EXPECT_EQ(e.bottom, 3);
  EXPECT_EQ(v.getPixel(4, 2), 0);
}

// RIPterm 1.54's fill passes one-pixel gaps in the screen's first and last
// rows (F_FILL2 fills every band through its holes at (216,0) and (288,349))
// but does not step into a run of one pixel in the viewport's first column
// from the rows above or below: v_VIEW's fill in the viewport from (72,72)
// leaves (72,73), between the viewport's edge and a border pixel at (73,73),
// as it was, and paints (72,74), whose row runs on.
TEST(GraphicsFlood, GapsAsRipTermsFillPassesThem) {
  pc::Canvas c(20, 8);
  c.setColor(15);
  c.line(6, 1, 6, 7);   // a hole in the top row
  c.line(12, 0, 12, 6);  // and in the bottom row
  c.setFillStyle(SOLID_FILL, 2);
  c.floodFill(2, 4, 15);
  EXPECT_EQ(extent(c, 2).count, 20 * 8 - 14 - 1);  // all but the lines and the corner
  pc::Canvas v(20, 8);
  v.setColor(7);
  v.line(4, 0, 4, 7);
  v.setColor(9);
  v.line(0, 3, 8, 3);
  v.line(5, 5, 8, 5);
  v.setViewport(4, 0, 19, 7, true);
  v.setFillStyle(SOLID_FILL, 2);
  v.floodFill(10, 1, 9);
  EXPECT_EQ(v.getPixel(0, 3), 9);  // the border row reaches the viewport's edge
  EXPECT_EQ(v.getPixel(0, 4), 2);
  EXPECT_EQ(v.getPixel(0, 5), 7);  // a single pixel between the edge and the border
  EXPECT_EQ(v.getPixel(0, 6), 2);
  EXPECT_EQ(v.getPixel(5, 5), 2);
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
