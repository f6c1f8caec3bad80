// RIP drawing commands against the graphics library's own drawing of the same
// shapes on a frame buffer of its own.
#include <functional>
#include <vector>

#include "tests/unit/rip_fixture.h"

namespace {

using riptest::firstDifference;
using riptest::pixel;
using riptest::referenceCanvas;
using riptest::RipTest;

// Sends RIP command lines to a started emulator and checks what they leave on the 640 by 350
// screen. The central table pairs a line with a function that draws the same shapes on a separate
// canvas, and the two frames are compared pixel by pixel. Tests that follow read single pixels or
// emulator state where a whole frame would not show the rule. The emulator draws on one screen
// shared by the process, so a comparison needs a fresh start or an erase before it. Base-36 digits
// are turned into numbers here, so a reference can reuse the command's own digits: "5A" is 5 * 36
// + 10 = 190.
int n(const char* digits) { return decodeBase36(digits, int(std::strlen(digits))); }

// The drawing state alone, on the graphics screen the emulator has started:
// the graphics position survives text taking the viewport, and a reset
// restores the whole screen and the first values.
TEST_F(RipTest, DrawingStateKeepsThePositionAndResets) {
  RipDrawingState d;
  d.viewLeft = 100;
  d.viewTop = 50;
  d.viewRight = 199;
  d.viewBottom = 149;
  d.useViewport();
  moveTo(7, 8);
  // Must run before the viewport changes: the position (7,8) counts from the viewport's corner,
  // and the next two lines overwrite it. useViewport() then has to bring back both the viewport
  // and the position.
  d.keepPosition();
  setViewport(0, 0, 639, 349, 1);
  moveTo(0, 0);
  d.useViewport();
  EXPECT_EQ(getX(), 7);
  EXPECT_EQ(getY(), 8);
  // Coordinates count from the viewport's corner, so (0,0) here is screen pixel (100,50).
  putPixel(0, 0, 15);
  EXPECT_EQ(pixel(100, 50), 15);
  // Both differ from the first values 7 and 1, so the checks after reset() cannot pass by
  // accident.
  d.drawColor = 3;
  d.thickness = 3;
  d.reset();
  EXPECT_EQ(pixel(100, 50), 0);  // cleared
  // The same call as before the reset now lands on the screen's own corner, which shows that the
  // viewport is the whole screen again.
  putPixel(0, 0, 15);
  EXPECT_EQ(pixel(0, 0), 15);
  EXPECT_EQ(d.drawColor, 7);
  EXPECT_EQ(d.thickness, 1);
  EXPECT_EQ(d.savedX, 0);
}

// One line of RIP commands and the library calls that must give the same frame. The reference
// starts from referenceCanvas(), with colour 7 already set, so it sets only what the line itself
// changes. An empty function means the screen must stay blank.
struct DrawCase {
  const char* name;
  const char* line;
  std::function<void(pc::Canvas&)> reference;
};

class RipDrawTest : public RipTest {};

TEST_F(RipDrawTest, CommandsMatchTheLibrary) {
  const std::vector<DrawCase> cases = {
      {"pixel", "!|c0F|X0A0A", [](pc::Canvas& c) { c.putPixel(10, 10, 15); }},
      {"line", "!|L0A0A5050", [](pc::Canvas& c) { c.line(10, 10, 180, 180); }},
      {"rectangle", "!|c0C|R0A0A5050",
       [](pc::Canvas& c) {
         c.setColor(12);
         c.rectangle(10, 10, 180, 180);
       }},
      {"bar", "!|S0902|B0A0A5050",
       [](pc::Canvas& c) {
         // S gives pattern then colour, two digits each: 09 and 02.
         c.setFillStyle(9, 2);
         c.bar(10, 10, 180, 180);
       }},
      {"circle", "!|C5A5A1E", [](pc::Canvas& c) { c.circle(n("5A"), n("5A"), n("1E")); }},
      {"arc", "!|A5A5A002I1E", [](pc::Canvas& c) { c.arc(n("5A"), n("5A"), 0, 90, n("1E")); }},
      {"pie slice", "!|I5A5A002I1E",
       [](pc::Canvas& c) { c.pieSlice(n("5A"), n("5A"), 0, 90, n("1E")); }},
      {"oval arc", "!|O5A5A002I1E0U",
       [](pc::Canvas& c) { c.ellipse(n("5A"), n("5A"), 0, 90, n("1E"), 30); }},
      {"oval arc V", "!|V5A5A00A01E0U",
       [](pc::Canvas& c) { c.ellipse(n("5A"), n("5A"), 0, 360, n("1E"), 30); }},
      {"oval pie slice", "!|i5A5A2I5A1E0U",
       [](pc::Canvas& c) { c.sector(n("5A"), n("5A"), 90, n("5A"), n("1E"), 30); }},
      {"filled oval", "!|S0304|o5A5A1E0U",
       [](pc::Canvas& c) {
         c.setFillStyle(3, 4);
         c.fillEllipse(n("5A"), n("5A"), n("1E"), 30);
       }},
      {"flood fill", "!|R0A0A2828|S010E|F141407",
       [](pc::Canvas& c) {
         // The rectangle is drawn in the starting colour 7, and the last two digits of F name that
         // colour as the border, so the fill stays inside.
         c.rectangle(10, 10, 80, 80);
         c.setFillStyle(1, 14);
         c.floodFill(40, 40, 7);
       }},
      {"polygon", "!|P030A0A500A2D50",
       [](pc::Canvas& c) {
         // P carries three corners and closes the shape itself. drawPoly joins only the points it
         // is given, so the first corner is repeated as a fourth.
         int pts[] = {10, 10, 180, 10, 85, 180, 10, 10};
         c.drawPoly(4, pts);
       }},
      {"filled polygon", "!|p030A0A500A2D50",
       [](pc::Canvas& c) {
         // Three points are enough here, unlike in the outline case above.
         int pts[] = {10, 10, 180, 10, 85, 180};
         c.fillPoly(3, pts);
       }},
      {"polygon short of points", "!|P050A0A500A2D50", [](pc::Canvas&) {}},
      {"filled polygon without points", "!|p", [](pc::Canvas&) {}},
      {"dashed thick line", "!|=03000003|L0A0A5050",
       [](pc::Canvas& c) {
         c.setLineStyle(DASHED_LINE, 0, THICK_WIDTH);
         c.line(10, 10, 180, 180);
       }},
      // The user pattern's first pixel is bit 0: RIPterm 1.54 draws pattern
      // 0001h as dots on the 1st and 17th pixels of a line.
      {"user line", "!|=04" "1BK0" "01|L0A0A5050",
       [](pc::Canvas& c) {
         // The four pattern digits 1BK0 are 46656 + 11 * 1296 + 20 * 36 + 0 = 61632, which is
         // F0C0h.
         c.setLineStyle(USERBIT_LINE, 0xF0C0, NORM_WIDTH);
         c.line(10, 10, 180, 180);
       }},
      {"refused line style", "!|=09000001|=03000003|=05000001|L0A0A5050",
       [](pc::Canvas& c) {
         // Styles 9 and 5 are refused as a whole. The last command also asks for thickness 1, yet
         // the line stays thick and dashed, so a refused command changes none of the settings.
         c.setLineStyle(DASHED_LINE, 0, THICK_WIDTH);
         c.line(10, 10, 180, 180);
       }},
      {"xor twice", "!|W01|L0A0A5050|L0A0A5050|W00", [](pc::Canvas&) {}},
      {"fill pattern", "!|s0F0F0F0F0F0F0F0F0C|B0A0A5050",
       [](pc::Canvas& c) {
         // The command holds eight rows of 0F = 15, then the colour 0C = 12.
         uint8_t rows[8] = {15, 15, 15, 15, 15, 15, 15, 15};
         c.setFillPattern(rows, 12);
         c.bar(10, 10, 180, 180);
       }},
      {"text and position", "!|m0A0A|Thi|Tthere",
       [](pc::Canvas& c) {
         // The second T starts where the first one ended, since drawing text moves the position.
         c.moveTo(10, 10);
         c.outText("hi");
         c.outText("there");
       }},
      {"text at keeps the position", "!|m0A0A|@1414at|Tpos",
       [](pc::Canvas& c) {
         c.outTextXY(40, 40, "at");
         c.moveTo(10, 10);
         c.outText("pos");
       }},
      {"text style", "!|Y01000200|@1414Big",
       [](pc::Canvas& c) {
         c.setTextStyle(1, 0, 2);
         c.outTextXY(40, 40, "Big");
       }},
      {"viewport", "!|v1414A0A0|L00000A0A",
       [](pc::Canvas& c) {
         c.setViewport(40, 40, 360, 360, true);
         c.line(0, 0, 10, 10);
       }},
      {"refused viewport keeps the old one", "!|v1414A0A0|vA0A01414|L00000A0A",
       [](pc::Canvas& c) {
         // The second v has its left and top (360) beyond its right and bottom (40), so the first
         // viewport stays in force.
         c.setViewport(40, 40, 360, 360, true);
         c.line(0, 0, 10, 10);
       }},
      {"erase viewport", "!|S010E|B00004Z4Z|v0A0A1414|E",
       [](pc::Canvas& c) {
         // 4Z is 179. The bar reaches past the viewport on each side, so a correct erase leaves a
         // frame of it standing around 10 to 40.
         c.setFillStyle(1, 14);
         c.bar(0, 0, 179, 179);
         c.setViewport(10, 10, 40, 40, true);
         c.clearViewport();
       }},
      {"bezier of one segment", "!|Z0A0A1E0A1E1E0A1E01",
       [](pc::Canvas& c) { c.line(10, 10, 10, 50); }},
      {"bezier of no segments", "!|Z0A0A1E0A1E1E0A1E00", [](pc::Canvas&) {}},
      {"bezier of two segments", "!|Z00000K0K0K0K140002",
       [](pc::Canvas& c) {
         // t = 1/2 of (0,0) (20,20) (20,20) (40,0) is (20,15).
         c.moveTo(0, 0);
         c.lineTo(20, 15);
         c.lineTo(40, 0);
       }},
  };
  for (const DrawCase& dc : cases) {
    // Each case needs a new emulator, because colours, styles, viewport and pixels left by the
    // case before would show up as differences. The old one is shut down before its successor is
    // created.
    emu->shutdown();
    emu = std::make_unique<RIPEMULATORCLASS>();
    emu->start();
    rip(dc.line);
    pc::Canvas ref = referenceCanvas();
    dc.reference(ref);
    // A mismatch does not stop the loop, so the name tells which of the cases failed.
    EXPECT_EQ(firstDifference(ref), "") << dc.name;
  }
}

TEST_F(RipDrawTest, BezierSegmentsStopAt128) {
  std::vector<uint8_t> at128, at200;
  rip("!|Z0A0AZZ0A00ZZ9Q9Q3k");  // count 3k = 128
  // Copied, because graphicsPixels() points at the live screen, which the next line redraws.
  at128.assign(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350);
  // The leading E wipes the first curve; otherwise its pixels would remain and hide a difference.
  rip("!|E|Z0A0AZZ0A00ZZ9Q9Q5k");  // count 5k = 200
  at200.assign(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350);
  EXPECT_TRUE(at128 == at200);
  // Two blank frames would also be equal. The curve starts at 0A0A = (10,10), so this pixel proves
  // that something was drawn.
  EXPECT_EQ(pixel(10, 10), 7);
}

TEST_F(RipDrawTest, PositionSurvivesTheTextWindow) {
  rip("!|m0A0A");
  feed("text between RIP lines\r\n");
  rip("!|Tx");
  pc::Canvas ref = referenceCanvas();
  ref.outTextXY(10, 10, "x");
  // Compare only the graphics text's area; the text window holds the words.
  for (int y = 10; y < 18; ++y)
    for (int x = 10; x < 18; ++x) EXPECT_EQ(pixel(x, y), ref.getPixel(x, y)) << x << "," << y;
}

TEST_F(RipDrawTest, PaletteCommands) {
  // Q takes sixteen two-digit values, one for each palette entry. The last, 1Q, is 36 + 26 = 62
  // and goes to entry 15.
  rip("!|Q" + std::string("000102030405060708090102030405" "1Q"));
  PALETTETYPE p;
  getPalette(&p);
  EXPECT_EQ(p.colors[1], 1);
  EXPECT_EQ(p.colors[15], 62);
  // Changes one entry: 0F = 15 is the index and 0A = 10 the new value.
  rip("!|a0F0A");
  getPalette(&p);
  EXPECT_EQ(p.colors[15], 10);
}

TEST_F(RipDrawTest, ResetWindowsPutsEverythingBack) {
  PALETTETYPE before;
  getPalette(&before);
  // Moves palette, colour, fill, text style, text window, screen and clipboard away from their
  // first values, so that each check below has something to detect.
  rip("!|a0105|c0E|S0304|Y01000200|w0101101010|B0000ZZZZ|1C000010100");
  rip("!|1B" + std::string(36, '0'));
  rip("!|1M00000010100000000HELLO");
  emu->pushKey('k');
  rip("!|*");
  EXPECT_EQ(state().regionCount(), 0);
  EXPECT_EQ(emu->keyReady(), 0);
  EXPECT_EQ(state().clipImage(), nullptr);
  EXPECT_EQ(state().drawColor(), 7);
  EXPECT_EQ(state().winCols(), 80);
  EXPECT_EQ(state().winRows(), 43);
  PALETTETYPE after;
  getPalette(&after);
  EXPECT_EQ(std::memcmp(before.colors, after.colors, 16), 0);
  EXPECT_EQ(firstDifference(referenceCanvas()), "");
  // drawColor() above reads only the stored value. Drawing a pixel also shows that the colour and
  // the viewport in actual use are back.
  rip("!|X0101");
  EXPECT_EQ(pixel(1, 1), 7);
}

TEST_F(RipDrawTest, TextBlocks) {
  // A block 100 pixels wide at x 20: "  ab" justified puts the spaces at 0 and
  // ends "b" at the block's right edge.
  rip("!|1T0K0K3K2K00|1t1  ab|1t0left|1t1z|1E");
  pc::Canvas ref = referenceCanvas();
  // The digits 0K0K3K2K are the corners (20,20) and (128,92).
  ref.setViewport(20, 20, 20 + n("3K") - 20, n("2K"), true);
  int h = ref.textHeight("  ab");
  ref.outTextXY(0, 0, "  ");
  int p = ref.textWidth("  ");
  int wa = ref.textWidth("a"), wb = ref.textWidth("b");
  // Both edges count, so the row is 128 - 20 + 1 = 109 pixels wide. What remains after the spaces
  // and both letters goes into the single gap between "a" and "b".
  int avail = (n("3K") - 20 + 1) - p;
  int extra = avail - wa - wb;
  ref.outTextXY(p, 0, "a");
  ref.outTextXY(p + wa + extra, 0, "b");
  ref.outTextXY(0, ref.textHeight("left"), "left");
  // The third row is justified too, but one letter has no gap to widen, so it stays at the left
  // edge.
  ref.outTextXY(0, 2 * h, "z");
  EXPECT_EQ(firstDifference(ref), "");
  // Back in the old viewport, at the old position.
  rip("!|X0000");
  EXPECT_EQ(pixel(0, 0), 7);
}

}  // namespace
