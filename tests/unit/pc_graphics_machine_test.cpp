// The library on the machine: opening and closing graphics, the planar view
// through the EGA ports, and the mouse driver on interrupt 33h.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "tests/support/sim.h"

namespace {

// Each chip has an index port with its data port one above. The last index written stays selected,
// which is why a bare read of kGc + 1 returns the register chosen before it.
constexpr uint16_t kSeq = 0x3C4, kGc = 0x3CE;

void seq(uint8_t index, uint8_t value) {
  outportb(kSeq, index);
  outportb(kSeq + 1, value);
}
void gc(uint8_t index, uint8_t value) {
  outportb(kGc, index);
  outportb(kGc + 1, value);
}

// Reads the canvas directly, one byte per pixel, so a check neither loads the latches nor depends
// on the registers a test has set.
int pixel(int x, int y) { return pc::graphicsPixels()[y * 640 + x]; }

// The machine is booted once and shared by the whole suite, while graphics is opened and closed
// around each test. Registers and options can therefore outlive a test, and those that change them
// put them back.
class GraphicsMachine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = sim::bootMachine(); }
  void SetUp() override {
    int driver = EGA, mode = EGAHI;
    initGraphics(&driver, &mode, "");
    ASSERT_EQ(graphResult(), grOk);
  }
  void TearDown() override { closeGraphics(); }
  static sim::Machine machine;
};
sim::Machine GraphicsMachine::machine;

TEST_F(GraphicsMachine, OpeningSwitchesToModeTenAndClosingBringsTextBack) {
  closeGraphics();
  // Puts a known mode number in the BIOS data area, so the 3 expected after closing can only be
  // the saved value come back.
  pokeb(0x40, 0x49, 3);
  std::vector<uint8_t> text(MK_FP(0xB800, 0), MK_FP(0xB800, 0) + 4000);
  int driver = DETECT, mode = 0;
  initGraphics(&driver, &mode, "C:\\TC\\BGI");
  EXPECT_EQ(graphResult(), grOk);
  EXPECT_EQ(driver, EGA);
  EXPECT_EQ(mode, EGAHI);
  EXPECT_TRUE(pc::graphicsActive());
  EXPECT_EQ(peekb(0x40, 0x49), 0x10);
  EXPECT_EQ(getMaxX(), 639);
  EXPECT_EQ(getMaxY(), 349);
  bar(0, 0, 639, 349);
  closeGraphics();
  EXPECT_FALSE(pc::graphicsActive());
  EXPECT_EQ(peekb(0x40, 0x49), 3);
  EXPECT_EQ(std::vector<uint8_t>(MK_FP(0xB800, 0), MK_FP(0xB800, 0) + 4000), text);
}

TEST_F(GraphicsMachine, OpeningClearsTheScreenAndRestoresTheDefaults) {
  setColor(3);
  setFillStyle(HATCH_FILL, 2);
  bar(0, 0, 100, 100);
  setViewport(10, 10, 20, 20, 1);
  int driver = EGA, mode = EGAHI;
  initGraphics(&driver, &mode, "");
  EXPECT_EQ(getColor(), 15);
  EXPECT_EQ(pixel(50, 50), 0);
  // One pixel tests both defaults: with the old viewport the bar would miss (0, 0), and with the
  // old fill it could not be 15.
  bar(0, 0, 0, 0);
  EXPECT_EQ(pixel(0, 0), 15);  // solid fill, whole-screen viewport
}

TEST_F(GraphicsMachine, OpeningFailsWithoutAnEgaAndForOtherDriversOrModes) {
  closeGraphics();
  struct Case {
    pc::Adapter adapter;
    int driver, mode, status;
  } cases[] = {
      {pc::Adapter::cga, DETECT, 0, grNotDetected},
      {pc::Adapter::mono, EGA, EGAHI, grNotDetected},
      {pc::Adapter::vga, 9, EGAHI, grInvalidDriver},
      {pc::Adapter::vga, EGA, 0, grInvalidMode},
  };
  for (const Case& k : cases) {
    pc::options().adapter = k.adapter;
    int driver = k.driver, mode = k.mode;
    initGraphics(&driver, &mode, "");
    EXPECT_EQ(graphResult(), k.status);
    EXPECT_EQ(driver, k.status);
    EXPECT_FALSE(pc::graphicsActive());
    EXPECT_EQ(graphResult(), grOk);  // reading the status resets it
  }
  // The next SetUp asks for an EGA and would fail with the mono adapter left by an earlier case.
  pc::options().adapter = pc::Adapter::vga;
}

TEST_F(GraphicsMachine, ThePaletteReachesTheScreenView) {
  // 63 sets all six bits of an EGA colour, two each for red, green and blue, so every channel
  // comes out at full strength.
  setPalette(1, 63);
  EXPECT_EQ(pc::graphicsPalette()[1][2], 0xFF);
  EXPECT_EQ(pc::graphicsPalette()[1][0], 0xFF);
  PALETTETYPE p;
  getPalette(&p);
  EXPECT_EQ(p.colors[1], 63);
}

// The cell drawing of the RIP text window: three passes per byte, each after
// a read that loads the latches.
TEST_F(GraphicsMachine, ACellWrittenInThreePassesThroughTheLatches) {
  setFillStyle(SOLID_FILL, 13);
  bar(0, 0, 639, 349);
  const uint8_t glyph = 0b01100000;  // one row of a 7-pixel cell at x 3..9
  const int x = 3, fg = 12, bg = 9;  // background drawn as bg & 7
  // The cell straddles two bytes. Part 0 covers bits 3 to 7 (mask 0x1F, glyph columns 0 to 4),
  // part 1 bits 0 and 1 (mask 0xC0, columns 5 and 6). The glyph's columns 1 and 2 land on x 4 and
  // 5.
  for (int part = 0; part < 2; ++part) {
    uint16_t offset = uint16_t(10 * 80 + (x / 8) + part);
    int first = part ? 0 : x % 8, last = part ? (x + 6) % 8 : 7;
    uint8_t cellMask = 0, bits = 0;
    for (int p = first; p <= last; ++p) {
      cellMask |= uint8_t(0x80 >> p);
      int cellColumn = part * (8 - x % 8) + (p - first);
      if ((glyph << cellColumn) & 0x80) bits |= uint8_t(0x80 >> p);
    }
    // Pixels outside the bit mask are written back from the latches, so the read before each write
    // is what keeps the neighbours at 13.
    gc(8, cellMask);
    seq(2, 0x0F);
    egaRead(offset);
    // Clears the cell in all planes first, because the next two passes write only the planes of
    // their own colour and would leave old bits of 13 in the others.
    egaWrite(offset, 0);
    seq(2, fg);
    egaRead(offset);
    egaWrite(offset, bits);
    seq(2, bg & 7);
    gc(8, uint8_t(cellMask & ~bits));
    egaRead(offset);
    egaWrite(offset, uint8_t(~bits));
  }
  gc(8, 0xFF);
  seq(2, 0x0F);
  const int want[12] = {13, 13, 13, 1, 12, 12, 1, 1, 1, 1, 13, 13};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(pixel(i, 10), want[i]) << i;
  EXPECT_EQ(pixel(4, 9), 13);
  EXPECT_EQ(pixel(4, 11), 13);
}

TEST_F(GraphicsMachine, LatchedCopyMovesWholeBytesInAllPlanes) {
  for (int i = 0; i < 8; ++i) putPixel(i, 0, i + 5);
  gc(5, 1);  // write mode 1
  egaRead(0);
  // Offset 80 * 20 + 3 is x 24 to 31 of row 20. Write mode 1 stores the latches and ignores the
  // byte passed, so the 0 must not show.
  egaWrite(80 * 20 + 3, 0x00);
  gc(5, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(24 + i, 20), i + 5);
}

TEST_F(GraphicsMachine, SetResetAndTheLogicalFunctions) {
  for (int i = 0; i < 8; ++i) putPixel(i, 0, 6);
  gc(0, 9);     // set/reset colour 9
  gc(1, 0x0F);  // for every plane
  gc(3, 0x18);  // XOR with the latches
  gc(8, 0xF0);
  egaRead(0);
  // With set/reset enabled for every plane the 0xFF is not used: colour 9 is XORed with the
  // latched 6, giving 15, and only in the left four pixels that the bit mask lets through.
  egaWrite(0, 0xFF);
  gc(1, 0);
  gc(3, 0);
  gc(8, 0xFF);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(i, 0), i < 4 ? (6 ^ 9) : 6) << i;
}

TEST_F(GraphicsMachine, WriteModeTwoAndTheReadModes) {
  gc(5, 2);
  egaWrite(1, 0x0B);  // every pixel of the byte gets colour 11
  gc(5, 0);
  for (int i = 8; i < 16; ++i) EXPECT_EQ(pixel(i, 0), 11);
  putPixel(9, 0, 4);
  gc(4, 0);  // read map: plane 0
  // Pixel 9 is bit 0x40 of this byte. Colour 11 has plane 0 set and 4 has not, hence 0xBF; in
  // plane 2 it is the other way round, hence 0x40.
  EXPECT_EQ(egaRead(1), 0xBF);
  gc(4, 2);
  EXPECT_EQ(egaRead(1), 0x40);
  gc(2, 11);  // read mode 1: colour compare
  gc(5, 0x08);
  EXPECT_EQ(egaRead(1), 0xBF);
  gc(7, 0x01);  // only plane 0 counts: 4 differs there too
  EXPECT_EQ(egaRead(1), 0xBF);
  gc(7, 0x04);  // only plane 2: 11 has it clear, 4 has it set
  EXPECT_EQ(egaRead(1), 0xBF);
  gc(7, 0x0F);
  gc(5, 0);
  gc(4, 0);
  EXPECT_EQ(inportb(kGc + 1), 0);
  outportb(kGc, 8);
  EXPECT_EQ(inportb(kGc + 1), 0xFF);
}

TEST_F(GraphicsMachine, MemoryPastTheScreenIsNotThere) {
  std::vector<uint8_t> before(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350);
  gc(5, 2);
  // 640 * 350 / 8 = 28000 is the first offset past the screen. The counter is 32 bits wide because
  // a 16-bit one would wrap and never end the loop.
  for (uint32_t offset = 28000; offset <= 0xFFFF; offset += 97) egaWrite(uint16_t(offset), 0x0F);
  gc(5, 0);
  EXPECT_EQ(egaRead(28000), 0);
  EXPECT_EQ(egaRead(0xFFFF), 0);
  EXPECT_EQ(std::vector<uint8_t>(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350), before);
}

TEST_F(GraphicsMachine, MouseResetTellsWhetherAMouseIsThere) {
  REGS r{};
  pc::setMousePresent(false);
  r.x.ax = 0;
  int86(0x33, &r, &r);
  EXPECT_EQ(r.x.ax, 0);
  pc::setMousePresent(true);
  r.x.ax = 0;
  int86(0x33, &r, &r);
  EXPECT_EQ(r.x.ax, 0xFFFF);
  EXPECT_EQ(r.x.bx, 3);
}

TEST_F(GraphicsMachine, MousePositionAndButtonsComeFromTheConsole) {
  pc::setMousePresent(true);
  REGS r{};
  r.x.ax = 0;
  int86(0x33, &r, &r);
  machine.console->mouse({100, 200, 0});
  machine.console->mouse({120, 210, 1});
  r.x.ax = 3;
  int86(0x33, &r, &r);
  EXPECT_EQ(r.x.cx, 120);
  EXPECT_EQ(r.x.dx, 210);
  EXPECT_EQ(r.x.bx, 1);
  // The position is clamped to the screen, while the button bits pass through unchanged.
  machine.console->mouse({5000, -3, 6});
  r.x.ax = 3;
  int86(0x33, &r, &r);
  EXPECT_EQ(r.x.cx, 639);
  EXPECT_EQ(r.x.dx, 0);
  EXPECT_EQ(r.x.bx, 6);
}

TEST_F(GraphicsMachine, AQuickClickIsSeenPressedAtOnePollAndReleasedAtTheNext) {
  pc::setMousePresent(true);
  REGS r{};
  r.x.ax = 0;
  machine.console->mouse({1, 1, 0});  // before the reset: dropped
  int86(0x33, &r, &r);
  for (pc::MouseEvent e : {pc::MouseEvent{10, 10, 0}, {30, 40, 1}, {31, 41, 1}, {32, 42, 0}, {50, 60, 0}})
    machine.console->mouse(e);
  auto poll = [&] {
    r.x.ax = 3;
    int86(0x33, &r, &r);
    return std::array<int, 3>{r.x.cx, r.x.dx, r.x.bx};
  };
  // A poll takes queued events up to and including the first that changes the buttons. The first
  // stops at the press (30, 40), the second passes (31, 41) and stops at the release, the third
  // takes the last move, and the fourth finds nothing new and repeats it.
  EXPECT_EQ(poll(), (std::array<int, 3>{30, 40, 1}));
  EXPECT_EQ(poll(), (std::array<int, 3>{32, 42, 0}));
  EXPECT_EQ(poll(), (std::array<int, 3>{50, 60, 0}));
  EXPECT_EQ(poll(), (std::array<int, 3>{50, 60, 0}));
}

TEST_F(GraphicsMachine, ThePointerShowsOnlyWhenShownMoreOftenThanHidden) {
  pc::setMousePresent(true);
  REGS r{};
  auto call = [&](uint16_t function) {
    // AX carries the function number in and results out, so it is loaded anew for every call.
    r.x.ax = function;
    int86(0x33, &r, &r);
  };
  call(0);
  EXPECT_FALSE(pc::mousePointerShown());
  call(1);
  EXPECT_TRUE(pc::mousePointerShown());
  call(1);  // never past shown
  // Counting hidden as -1 and shown as 0, the calls give 0, 0, -1, -2, -1, 0. Had the second show
  // counted to 1, this single hide would leave the pointer visible.
  call(2);
  EXPECT_FALSE(pc::mousePointerShown());
  call(2);
  call(1);
  EXPECT_FALSE(pc::mousePointerShown());
  call(1);
  EXPECT_TRUE(pc::mousePointerShown());
}

}  // namespace
