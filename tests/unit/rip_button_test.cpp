// How buttons are drawn: faces, edge effects, labels and the library state
// left behind.
#include <array>
#include <initializer_list>

#include "tests/unit/rip_fixture.h"

namespace {

using riptest::b36;
using riptest::button;
using riptest::firstDifference;
using riptest::pixel;
using riptest::referenceCanvas;
using riptest::RipTest;
using riptest::Style;

namespace fs = std::filesystem;

class RipButtonTest : public RipTest {
 protected:
  void draw(const Style& s, int x0, int y0, int x1, int y1, int hotkey, int state, const std::string& text) {
    rip("!|" + s.command() + "|" + button(x0, y0, x1, y1, hotkey, state, text));
  }
  // Each {x, y, colour} on the screen.
  void expectPixels(std::initializer_list<std::array<int, 3>> want) {
    for (const auto& [x, y, color] : want) EXPECT_EQ(pixel(x, y), color) << x << "," << y;
  }
};

// The plain face stops a pixel short of the corner the command gives (all
// 33 plain buttons of RIPterm's BUTTONS picture, e.g. "Reset" given
// (10,118)-(101,137) is magenta over (10,118)-(100,136)).
TEST_F(RipButtonTest, PlainButtonWithLabelAbove) {
  Style s;
  s.orient = 0;
  draw(s, 100, 100, 160, 130, 0, 0, "<>Go");
  pc::Canvas ref = referenceCanvas();
  ref.setFillStyle(SOLID_FILL, 7);
  ref.bar(100, 100, 159, 129);
  int x = (100 + 160) / 2 - ref.textWidth("Go") / 2 - 1, y = 100 - ref.textHeight("Go") - 5;
  ref.setColor(15);
  ref.outTextXY(x + 1, y + 1, "Go");
  EXPECT_EQ(firstDifference(ref), "");
}

// RIPterm draws a button only when its style names a face: the clipboard,
// an icon or the plain face (BUTTONS: "noPlain", flags 1570 with a bevel, a
// shadow and a label, leaves (7,43)-(104,68) black). It is still a button.
TEST_F(RipButtonTest, NoFaceNoButtonDrawn) {
  Style s;
  s.face = 0;
  s.flags = 512 | 1024 | 32;
  s.bevel = 3;
  draw(s, 100, 100, 160, 130, 'N', 0, "<>noPlain<>n");
  EXPECT_EQ(firstDifference(referenceCanvas()), "");
  ASSERT_EQ(state().regionCount(), 1);
  EXPECT_EQ(state().region(0).x1, 160);
  EXPECT_EQ(emu->filterKey('n'), -1);
}

TEST_F(RipButtonTest, SelectedButtonComplementsItsFace) {
  draw(Style{}, 100, 100, 160, 130, 0, 1, "");
  EXPECT_EQ(pixel(130, 115), 8);
}

TEST_F(RipButtonTest, Bevel) {
  Style s;
  s.flags = 512;
  s.bevel = 2;
  s.corner = 3;
  draw(s, 100, 100, 160, 130, 0, 0, "");
  for (int d = 1; d <= 2; ++d) {
    EXPECT_EQ(pixel(100 - d, 115), 15) << d;  // left
    EXPECT_EQ(pixel(130, 100 - d), 15) << d;  // top
    EXPECT_EQ(pixel(159 + d, 115), 8) << d;   // right
    EXPECT_EQ(pixel(130, 129 + d), 8) << d;   // bottom
  }
  EXPECT_EQ(pixel(98, 98), 3);  // the corner lines reach the outer corners
  EXPECT_EQ(pixel(99, 99), 3);
  EXPECT_EQ(pixel(161, 131), 3);
  EXPECT_EQ(pixel(100 - 3, 115), 0);
}

// BUTTONS "Bevel 0" (face (118,154)-(208,172)) has a white ring at x 117
// and y 153 like "Bevel 1".
TEST_F(RipButtonTest, BevelOfWidthZeroIsOnePixel) {
  Style s;
  s.flags = 512;
  s.corner = 3;
  draw(s, 100, 100, 160, 130, 0, 0, "");
  expectPixels({{99, 115, 15}, {130, 99, 15}, {160, 115, 8}, {130, 130, 8}, {99, 99, 3}, {98, 115, 0}});
}

TEST_F(RipButtonTest, ChiselOnATwentyPixelButton) {
  Style s;
  s.flags = 8;
  draw(s, 100, 100, 161, 120, 0, 0, "");  // a face of 62 x 20
  EXPECT_EQ(pixel(103, 102), 8);   // outer top, dark, inset 3 and 2
  EXPECT_EQ(pixel(157, 110), 15);  // outer right, bright
  EXPECT_EQ(pixel(104, 103), 15);  // inner top, bright
  EXPECT_EQ(pixel(156, 110), 8);   // inner right, dark
  EXPECT_EQ(pixel(102, 102), 7);
  EXPECT_EQ(pixel(130, 101), 7);
}

// The recess's outer ring is dark left and top, bright right and bottom
// (BUTTONS "Recess": (5,200) and (50,185) dark grey, (105,200) and
// (50,213) white).
TEST_F(RipButtonTest, RecessAndSunken) {
  Style s;
  s.flags = 16 | 32768;
  s.corner = 5;
  draw(s, 100, 100, 161, 131, 0, 0, "");
  expectPixels({
      {99, 115, 0},                  // the recess in the background colour
      {98, 115, 8}, {130, 98, 8},    // then dark left and top
      {162, 115, 15}, {130, 132, 15},  // bright right and bottom
      {98, 98, 5},                   // corner
      {130, 100, 8}, {160, 115, 15}, {100, 100, 5},  // sunken: the face's dark top, bright right, corner
  });
}

TEST_F(RipButtonTest, HotKeyUnderlineAndHighlight) {
  Style s;
  s.flags = 2048;
  s.flags2 = 2;
  draw(s, 100, 100, 160, 130, 'S', 0, "<>Stop");
  pc::Canvas ref = referenceCanvas();
  ref.setFillStyle(SOLID_FILL, 7);
  ref.bar(100, 100, 159, 129);
  ref.setTextJustify(LEFT_TEXT, CENTER_TEXT);
  int x = (100 + 160) / 2 - ref.textWidth("Stop") / 2 - 1, y = 31 / 2 + 100 - 3 / 2;
  ref.setColor(15);
  ref.outTextXY(x + 1, y + 1, "Stop");
  ref.setColor(14);
  ref.outTextXY(x + 1, y + 3, "_");
  ref.outTextXY(x + 1, y + 1, "S");
  EXPECT_EQ(firstDifference(ref), "");
}

TEST_F(RipButtonTest, LeftAlignedLabelStartsInsideTheChisel) {
  Style s;
  s.flags = 8;
  s.flags2 = 8;
  s.label = 14;
  draw(s, 100, 100, 220, 120, 0, 0, "<>Go");
  // Inset 3 on a 20-pixel face: " Go" drawn from a pixel before x 100 + 3.
  pc::Canvas ref(640, 350);
  ref.setTextJustify(LEFT_TEXT, CENTER_TEXT);
  ref.setColor(14);
  ref.outTextXY(103 - 1, 21 / 2 + 100 - 3 / 2 + 1, " Go");
  int ink = 0;
  for (int y = 100; y <= 120; ++y)
    for (int x = 100; x <= 220; ++x)
      if (ref.getPixel(x, y) == 14) {
        ++ink;
        EXPECT_EQ(pixel(x, y), 14) << x << "," << y;
      }
  EXPECT_GT(ink, 10);
}

TEST_F(RipButtonTest, LabelBesideAndShadowed) {
  Style s;
  s.orient = 3;
  s.flags = 32;
  s.shadow = 1;
  draw(s, 100, 100, 160, 130, 0, 0, "<>Right");
  pc::Canvas ref = referenceCanvas();
  ref.setFillStyle(SOLID_FILL, 7);
  ref.bar(100, 100, 159, 129);
  ref.setTextJustify(LEFT_TEXT, CENTER_TEXT);
  int y = 31 / 2 + 100 - 3 / 2;
  ref.setColor(1);
  ref.outTextXY(159 + 2, y + 2, " Right  ");
  ref.setColor(15);
  ref.outTextXY(159 + 1, y + 1, " Right  ");
  EXPECT_EQ(firstDifference(ref), "");
}

TEST_F(RipButtonTest, IconButtonTakesItsSizeFromTheFile) {
  for (const auto& f : fs::directory_iterator(fs::path(riptest::cDrive) / "ICONS")) fs::remove(f.path());
  rip("!|S0104|B0A0A1313|c0F|X0A0A|1C0A0A13130|1W0SQ|*");
  Style s;
  s.flags = 128 | 1024;
  draw(s, 100, 100, 101, 101, 0, 0, "SQ");
  ASSERT_EQ(state().regionCount(), 1);
  EXPECT_EQ(state().region(0).x1, 129);
  EXPECT_EQ(state().region(0).y1, 129);
  EXPECT_EQ(pixel(100, 100), 15);
  EXPECT_EQ(pixel(101, 101), 4);
  // Selected without a .HIC file: the icon inverted.
  draw(s, 200, 100, 201, 101, 0, 1, "SQ");
  EXPECT_EQ(pixel(200, 100), 0);
  EXPECT_EQ(pixel(201, 101), 11);
  // A missing icon is a 1 x 1 face.
  draw(s, 300, 100, 350, 150, 0, 0, "NONE");
  EXPECT_EQ(state().region(2).x1, 300);
  EXPECT_EQ(state().region(2).y1, 100);
}

TEST_F(RipButtonTest, ClipboardFaceAndCopyToClipboard) {
  Style s;
  s.flags = 64 | 512;
  s.bevel = 1;
  draw(s, 100, 100, 120, 110, 0, 0, "");
  ASSERT_NE(state().clipImage(), nullptr);
  EXPECT_EQ(state().clipImage()[0], 21);  // 20 wide plus the bevel, minus one
  Style face;
  face.face = 0;
  face.flags = 1 | 1024;
  draw(face, 300, 300, 301, 301, 0, 0, "");
  EXPECT_EQ(state().region(0).x1, 321);
  EXPECT_EQ(state().region(0).button->style[BS_FLAGS] & 1, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 22; ++x) EXPECT_EQ(pixel(300 + x, 300 + y), pixel(99 + x, 99 + y));
}

// The edge effects go round a pasted face too (BUTTONS "Clipboard": the
// 97 x 25 stamp pasted at (118,10) gets a second white bevel from (115,7)
// and a dark one to (217,37)).
TEST_F(RipButtonTest, ClipboardFaceGetsItsEdges) {
  rip("!|S0104|B0000090F|1C0000090F0");  // a red 10 x 16 clipboard
  Style s;
  s.face = 0;
  s.flags = 1 | 512;
  s.bevel = 2;
  draw(s, 100, 100, 101, 101, 0, 0, "");
  // The red face, a white bevel left, a dark one right and below, nothing above it.
  expectPixels({{100, 100, 4}, {109, 115, 4}, {98, 107, 15}, {111, 107, 8}, {104, 117, 8}, {104, 97, 0}});
}

// RIPterm's label places, from BUTTONS (font 0, no chisel): a centred label
// starts at (x0 + x1) / 2 less half its width ("Plain" on 10-101: the stem
// of "P" at x 35; "Hilight" on 550-632: its "H" at 563), a left-aligned
// " Left" one pixel before x0 (its "L" at 557 on 550-632), a right-aligned
// "Right " ends on x1 (its "R" at 585 on 550-632).
TEST_F(RipButtonTest, LabelPlaces) {
  struct Case {
    int x0, x1, flags2;
    const char* label;
    int firstInk;
  } cases[] = {
      {10, 101, 0, "IIIII", 35 + 2},  // "I" of the 8 x 8 font starts two pixels in
      {550, 632, 0, "IIIIIII", 563 + 2},
      {550, 632, 8, "I", 557 + 2},
      {550, 632, 16, "IIIII", 585 + 2},
  };
  for (const Case& k : cases) {
    rip("!|*");
    Style s;
    s.label = 14;
    s.flags2 = k.flags2;
    draw(s, k.x0, 100, k.x1, 119, 0, 0, std::string("<>") + k.label);
    int first = -1;
    for (int x = 0; x < 640 && first < 0; ++x)
      for (int y = 100; y < 119; ++y)
        if (pixel(x, y) == 14) {
          first = x;
          break;
        }
    EXPECT_EQ(first, k.firstInk) << k.label << " " << k.flags2;
  }
}

// BUTTONS "Radio 3" (state 1, label 14, shadow 0): the label is blue (1)
// with a white (15) shadow on the light green face.
TEST_F(RipButtonTest, SelectedButtonComplementsItsLabel) {
  Style s;
  s.flags = 32;
  s.label = 14;
  s.shadow = 0;
  draw(s, 100, 100, 180, 120, 0, 1, "<>\xDB");
  int label = 0, shadow = 0;
  for (int y = 100; y < 120; ++y)
    for (int x = 100; x < 180; ++x) {
      label += pixel(x, y) == 1;
      shadow += pixel(x, y) == 15;
    }
  EXPECT_EQ(label, 64);
  EXPECT_EQ(shadow, 15);  // the shadow's edge that the label leaves
}

TEST_F(RipButtonTest, LibraryStateAfterAButton) {
  rip("!|c0C|S0902|=03000001");
  Style s;
  s.flags = 512 | 8;
  s.bevel = 3;
  draw(s, 100, 100, 160, 130, 0, 0, "<>Label");
  rip("!|B00000A0A|X0505");
  pc::Canvas ref = referenceCanvas();
  ref.setFillStyle(9, 2);
  ref.bar(0, 0, 10, 10);
  EXPECT_EQ(pixel(5, 5), 12);
  for (int y = 0; y <= 10; ++y)
    for (int x = 0; x <= 10; ++x)
      if (x != 5 || y != 5) {
        EXPECT_EQ(pixel(x, y), ref.getPixel(x, y)) << x << "," << y;
      }
}

// BUTTONS "+Adj Vert" (flags with 8192, on y 82-101) has its label's top
// on y 87, a pixel above that of "-Adj Vert" on y 118-137 (y 124).
TEST_F(RipButtonTest, VerticalAdjustmentLiftsTheLabel) {
  auto top = [&] {
    for (int y = 0; y < 350; ++y)
      for (int x = 100; x < 200; ++x)
        if (pixel(x, y) == 14) return y;
    return -1;
  };
  Style s;
  s.label = 14;
  draw(s, 100, 82, 191, 101, 0, 0, "<>\xDB");
  EXPECT_EQ(top(), 88);
  rip("!|*");
  s.flags = 8192;
  draw(s, 100, 82, 191, 101, 0, 0, "<>\xDB");
  EXPECT_EQ(top(), 87);
}

// RIPterm hangs a stroked label's capitals from the label's point, below,
// beside and inside the button (BUTTONS, font 1 size 2: "Below" under a
// bevel ending on y 310 has its cap line on y 312; "Left" beside
// (314,226)-(386,262) has it on y 237, one above the point 238).
TEST_F(RipButtonTest, StrokedLabelsHangFromTheirCapLine) {
  auto capLine = [&](int x0, int x1) {
    for (int y = 0; y < 350; ++y)
      for (int x = x0; x <= x1; ++x)
        if (pixel(x, y) == 14) return y;
    return -1;
  };
  for (int orient : {4, 1, 2}) {
    rip("!|*|Y01000200");
    Style s;
    s.orient = orient;
    s.label = 14;
    s.surface = 1;
    draw(s, 314, 226, 386, 262, 0, 0, "<>HH");
    int middle = (262 - 226 + 1) / 2 + 226 - 14 / 2;  // the label height of font 1 size 2 is 14
    int want = orient == 4 ? 261 + 1 + 1 : middle + 1;  // the face ends on y 261
    EXPECT_EQ(capLine(orient == 1 ? 200 : 314, orient == 1 ? 313 : 386), want) << orient;
  }
}

}  // namespace
