/*
 * Checks the text screen, cursor and keyboard functions by their effect on a simulated PC: tests
 * draw through the scr calls and read the cells back from video memory at segment B800h. One
 * machine is booted for the whole suite and shared, so SetUp puts colours, cells and cursor back
 * to a known state before each test. Tests that move or scroll text first give each row its own
 * letter and each column its own attribute digit, so a cell that ends up elsewhere shows where it
 * came from. The console sees cursor changes after pc::present, which is why those tests call it
 * before looking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace {

// A cell is two bytes, character then attribute, and a row is 160 bytes. Row 2, column 3 is at 160
// + 4 = 164, with its attribute at 165.
uint8_t ch(int row, int col) { return peekb(0xB800, uint16_t((row - 1) * 160 + (col - 1) * 2)); }
uint8_t at(int row, int col) { return peekb(0xB800, uint16_t((row - 1) * 160 + (col - 1) * 2 + 1)); }

// Rows 1-25 get their own letter, each cell its column's digit as attribute.
void paintRows() {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) scrPutCell(int16_t(r), int16_t(c), int16_t('A' + r - 1), int16_t(c % 16));
}

class ScreenTest : public ::testing::Test {
 protected:
  // Order matters: scrInit works on the video that bootVideo sets up, and the machine is kept in a
  // static member because this runs once, before any fixture object exists.
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    pc::bootVideo();
    pc::bootKeyboard();
    pc::bootMultiplex();
    scrInit();
  }
  void SetUp() override {
    textScreen.fgColor = 7;
    textScreen.bgColor = 0;
    scrFill(1, 1, 25, 80, 32, 7);
    cursorMove(1, 1);
  }
  static sim::Machine machine;
};
sim::Machine ScreenTest::machine;

TEST_F(ScreenTest, FillCoversTheRectangleBoundsIncluded) {
  scrFill(3, 5, 4, 7, 'x', 0x1E);
  // The loops go one cell beyond the rectangle on each side, so a fill that is one row or column
  // too large fails as well.
  for (int r = 2; r <= 5; ++r)
    for (int c = 4; c <= 8; ++c) {
      bool inside = r >= 3 && r <= 4 && c >= 5 && c <= 7;
      EXPECT_EQ(ch(r, c), inside ? 'x' : ' ') << r << "," << c;
      EXPECT_EQ(at(r, c), inside ? 0x1E : 0x07) << r << "," << c;
    }
}

TEST_F(ScreenTest, SaveAndRestoreRoundTripARectangle) {
  paintRows();
  // Three rows of ten cells at two bytes each. Column 11 carries attribute 11, which is what
  // buffer[1] must hold.
  std::vector<uint8_t> buffer(3 * 10 * 2);
  scrSave(5, 11, 7, 20, buffer.data());
  EXPECT_EQ(buffer[0], 'E');
  EXPECT_EQ(buffer[1], 11);
  EXPECT_EQ(buffer[20], 'F');  // second row starts after ten cells
  scrFill(1, 1, 25, 80, 32, 7);
  scrRestore(5, 11, 7, 20, buffer.data());
  EXPECT_EQ(ch(6, 15), 'F');
  EXPECT_EQ(at(6, 15), 15);
  EXPECT_EQ(ch(6, 21), ' ');
}

TEST_F(ScreenTest, DownwardMoveDoesNotSmearRows) {
  paintRows();
  // Rows 1-22 go to rows 2-23. Copying from the top down would overwrite row 2 before it is read
  // and spread 'A' over all rows; row 24 lies outside the target and must keep its 'X'.
  scrMove(1, 1, 22, 80, 2, 1);
  EXPECT_EQ(ch(1, 1), 'A');  // the source's first row stays where it was
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(ch(r, 40), 'A' + r - 2) << r;
  EXPECT_EQ(ch(24, 1), 'X');
}

TEST_F(ScreenTest, UpwardAndSidewaysMovesAreSafeWhenOverlapping) {
  paintRows();
  // Here the copy has to run the other way, from the top down. Row 23 is source but not target, so
  // it keeps 'W'.
  scrMove(2, 1, 23, 80, 1, 1);
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(ch(r, 1), 'A' + r) << r;
  EXPECT_EQ(ch(23, 1), 'W');
  paintRows();
  // All letters in a row are alike, so the attributes tell the columns apart: column 80 must
  // receive the 79 % 16 = 15 of column 79.
  scrMove(1, 1, 1, 79, 1, 2);  // right by one within the row
  EXPECT_EQ(at(1, 2), 1);
  EXPECT_EQ(at(1, 80), 79 % 16);
  scrMove(1, 2, 1, 80, 1, 1);  // and back
  EXPECT_EQ(at(1, 1), 1);
  EXPECT_EQ(at(1, 79), 79 % 16);
}

TEST_F(ScreenTest, PutStringKeepsAttributesAndRunsOntoTheNextRow) {
  scrFill(24, 1, 25, 80, 32, 0x70);
  // Three cells are left on row 24, so "abc" fits there and "de" continues at column 1 of row 25.
  // The attribute 70h laid down before must survive, since the call writes characters only.
  scrPutString(24, 78, "abcde");
  EXPECT_EQ(ch(24, 78), 'a');
  EXPECT_EQ(ch(24, 80), 'c');
  EXPECT_EQ(ch(25, 1), 'd');
  EXPECT_EQ(ch(25, 2), 'e');
  for (int c : {78, 79, 80}) EXPECT_EQ(at(24, c), 0x70);
  EXPECT_EQ(at(25, 2), 0x70);
}

struct TtyCase {
  int row, col;
  int16_t c;
  int wantRow, wantCol;
};

TEST_F(ScreenTest, TeletypeMovesTheCursorAsTheTableSays) {
  // Backspace in column 1 goes to column 80 of the row above, except at the top left, where it
  // stays. Line feed keeps the column, carriage return keeps the row, and 27 is drawn like any
  // glyph and advances the cursor.
  const TtyCase cases[] = {
      {5, 1, 8, 4, 80},   {5, 10, 8, 5, 9},   {1, 1, 8, 1, 1},    {7, 33, 10, 8, 33},
      {7, 33, 13, 7, 1},  {7, 33, 'x', 7, 34}, {7, 80, 'x', 8, 1}, {3, 5, 27, 3, 6},
  };
  for (const TtyCase& t : cases) {
    cursorMove(int16_t(t.row), int16_t(t.col));
    EXPECT_EQ(scrTty(t.c), t.c);
    EXPECT_EQ(cursorRow(), t.wantRow) << t.row << "," << t.col << " " << t.c;
    EXPECT_EQ(cursorCol(), t.wantCol) << t.row << "," << t.col << " " << t.c;
  }
}

TEST_F(ScreenTest, BackspaceErasesNothing) {
  cursorMove(5, 1);
  scrTty('q');
  cursorMove(5, 2);
  scrTty(8);
  EXPECT_EQ(ch(5, 1), 'q');
}

TEST_F(ScreenTest, GlyphsUseTheCurrentColours) {
  textScreen.fgColor = 14;
  textScreen.bgColor = 9;  // blue background, blinking
  cursorMove(2, 2);
  scrTty(205);
  EXPECT_EQ(ch(2, 2), 205);
  // The background fills the high four bits and the foreground the low four: 9 * 16 + 14 = 9Eh.
  EXPECT_EQ(at(2, 2), 0x9E);
}

TEST_F(ScreenTest, WrapAtTheLastCellScrollsTheTextAreaOnly) {
  paintRows();
  cursorMove(23, 80);
  scrTty('z');
  EXPECT_EQ(cursorRow(), 23);
  EXPECT_EQ(cursorCol(), 1);
  // The glyph is drawn at 23,80 before the scroll, so it moves up to row 22 with its line.
  EXPECT_EQ(ch(22, 80), 'z');
  EXPECT_EQ(ch(1, 1), 'B');
  EXPECT_EQ(ch(22, 1), 'W');
  EXPECT_EQ(ch(23, 1), ' ');
  EXPECT_EQ(at(23, 40), 7);
  EXPECT_EQ(ch(24, 1), 'X');  // the status line does not move
  EXPECT_EQ(ch(25, 1), 'Y');
}

TEST_F(ScreenTest, LineFeedOnTheLastRowKeepsTheColumn) {
  cursorMove(23, 17);
  scrTty(10);
  EXPECT_EQ(cursorRow(), 23);
  EXPECT_EQ(cursorCol(), 17);
}

TEST_F(ScreenTest, CursorOffAndOnRestoreTheFirstShape) {
  REGS r{};
  // Interrupt 10h function 3 returns the cursor's start and end lines in CX; 2000h sets the bit
  // that hides it.
  auto shape = [&] {
    r = REGS{};
    r.h.ah = 3;
    int86(0x10, &r, &r);
    return r.x.cx;
  };
  uint16_t original = shape();
  cursorOff();
  EXPECT_EQ(shape(), 0x2000);
  pc::present();
  EXPECT_FALSE(machine.console->cursorVisible);
  cursorOff();  // the saved shape is not the hidden one
  cursorOn();
  EXPECT_EQ(shape(), original);
  pc::present();
  EXPECT_TRUE(machine.console->cursorVisible);
}

TEST_F(ScreenTest, CursorPositionIsTheBiosCursor) {
  cursorMove(12, 34);
  // The BIOS keeps the position at 40:50 as column, then row, both counted from 0, so 12,34 is
  // stored as 33 and 11.
  EXPECT_EQ(peekb(0x40, 0x50), 33);
  EXPECT_EQ(peekb(0x40, 0x51), 11);
  pc::present();
  EXPECT_EQ(machine.console->cursorRow, 12);
  EXPECT_EQ(machine.console->cursorCol, 34);
}

TEST_F(ScreenTest, KeysComeAsAsciiOrScanCodePlus256) {
  machine.console->type("a");
  // The high byte is the scan code and the low byte the ASCII code. F10 has no ASCII code, so it
  // comes as 44h + 256 = 324 and Alt+D as 20h + 256 = 288, while Enter comes as its ASCII 13.
  machine.console->key(0x4400);  // F10
  machine.console->key(0x2000);  // Alt+D
  machine.console->key(0x1C0D);  // Enter
  std::vector<int16_t> keys;
  while (keys.size() < 4) {
    if (kbdHit()) keys.push_back(kbdGetKey());
    else pc::idle();
  }
  EXPECT_EQ(keys, (std::vector<int16_t>{'a', 324, 288, 13}));
  EXPECT_EQ(kbdHit(), 0);
}

TEST_F(ScreenTest, InitSwitchesFromFortyColumnsAndGraphicsToMode3) {
  // With AH zero the interrupt sets the video mode in AL: 1 is forty-column text and 4 is
  // graphics.
  for (uint8_t mode : {1, 4}) {
    REGS r{};
    r.h.al = mode;
    int86(0x10, &r, &r);
    scrInit();
    r = REGS{};
    r.h.ah = 0x0F;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.al, 3) << int(mode);
    EXPECT_EQ(r.h.ah, 80);
  }
}

}  // namespace
