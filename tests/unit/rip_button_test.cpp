// How buttons are drawn: faces, edge effects, labels and the library state
// left behind.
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
};

TEST_F(RipButtonTest, PlainButtonWithLabelAbove) {
  Style s;
  s.orient = 0;
  draw(s, 100, 100, 160, 130, 0, 0, "<>Go");
  pc::Canvas ref = referenceCanvas();
  ref.setFillStyle(SOLID_FILL, 7);
  ref.bar(100, 100, 160, 130);
  int x = 61 / 2 + 100 - ref.textWidth("Go") / 2, y = 100 - ref.textHeight("Go") - 5;
  ref.setColor(15);
  ref.outTextXY(x + 1, y + 1, "Go");
  EXPECT_EQ(firstDifference(ref), "");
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
    EXPECT_EQ(pixel(160 + d, 115), 8) << d;   // right
    EXPECT_EQ(pixel(130, 130 + d), 8) << d;   // bottom
  }
  EXPECT_EQ(pixel(98, 98), 3);  // the corner lines reach the outer corners
  EXPECT_EQ(pixel(99, 99), 3);
  EXPECT_EQ(pixel(162, 132), 3);
  EXPECT_EQ(pixel(100 - 3, 115), 0);
}

TEST_F(RipButtonTest, ChiselOnATwentyPixelButton) {
  Style s;
  s.flags = 8;
  draw(s, 100, 100, 160, 119, 0, 0, "");
  EXPECT_EQ(pixel(103, 102), 8);   // outer top, dark, inset 3 and 2
  EXPECT_EQ(pixel(157, 110), 15);  // outer right, bright
  EXPECT_EQ(pixel(104, 103), 15);  // inner top, bright
  EXPECT_EQ(pixel(156, 110), 8);   // inner right, dark
  EXPECT_EQ(pixel(102, 102), 7);
  EXPECT_EQ(pixel(130, 101), 7);
}

TEST_F(RipButtonTest, RecessAndSunken) {
  Style s;
  s.flags = 16 | 32768;
  s.corner = 5;
  draw(s, 100, 100, 160, 130, 0, 0, "");
  EXPECT_EQ(pixel(99, 115), 0);   // the recess in the background colour
  EXPECT_EQ(pixel(98, 115), 8);   // then dark left
  EXPECT_EQ(pixel(130, 98), 15);  // bright top
  EXPECT_EQ(pixel(98, 98), 5);    // corner
  EXPECT_EQ(pixel(130, 100), 8);  // sunken: dark top of the face
  EXPECT_EQ(pixel(160, 115), 15); // bright right of the face
  EXPECT_EQ(pixel(100, 100), 5);
}

TEST_F(RipButtonTest, HotKeyUnderlineAndHighlight) {
  Style s;
  s.flags = 2048;
  s.flags2 = 2;
  draw(s, 100, 100, 160, 130, 'S', 0, "<>Stop");
  pc::Canvas ref = referenceCanvas();
  ref.setFillStyle(SOLID_FILL, 7);
  ref.bar(100, 100, 160, 130);
  ref.setTextJustify(LEFT_TEXT, CENTER_TEXT);
  int x = 61 / 2 + 100 - ref.textWidth("Stop") / 2, y = 31 / 2 + 100 - 3 / 2;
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
  draw(s, 100, 100, 220, 119, 0, 0, "<>Go");
  // Inset 3 on a 20-pixel button: " Go" from x 100 + 3, drawn one pixel on.
  pc::Canvas ref(640, 350);
  ref.setTextJustify(LEFT_TEXT, CENTER_TEXT);
  ref.setColor(14);
  ref.outTextXY(103 + 1, 20 / 2 + 100 - 3 / 2 + 1, " Go");
  int ink = 0;
  for (int y = 100; y <= 119; ++y)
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
  ref.bar(100, 100, 160, 130);
  ref.setTextJustify(LEFT_TEXT, CENTER_TEXT);
  int y = 31 / 2 + 100 - 3 / 2;
  ref.setColor(1);
  ref.outTextXY(160 + 2, y + 2, " Right  ");
  ref.setColor(15);
  ref.outTextXY(160 + 1, y + 1, " Right  ");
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
  draw(s, 100, 100, 119, 109, 0, 0, "");
  ASSERT_NE(state().clipImage(), nullptr);
  EXPECT_EQ(state().clipImage()[0], 21);  // 20 wide plus the bevel, minus one
  Style face;
  face.flags = 1 | 1024;
  draw(face, 300, 300, 301, 301, 0, 0, "");
  EXPECT_EQ(state().region(0).x1, 321);
  EXPECT_EQ(state().region(0).button->style[BS_FLAGS] & 1, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 22; ++x) EXPECT_EQ(pixel(300 + x, 300 + y), pixel(99 + x, 99 + y));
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
      if (x != 5 || y != 5) EXPECT_EQ(pixel(x, y), ref.getPixel(x, y)) << x << "," << y;
}

}  // namespace
