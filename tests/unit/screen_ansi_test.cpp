/*
 * Feeds byte strings to the ANSI emulator on a simulated PC and checks the cells in video memory,
 * the cursor and the colours in textScreen. The machine is booted once for the suite and its
 * screen state is shared, so SetUp resets it before each test, and the two tables of sequences
 * call SetUp again before each case. Bytes go in one at a time through putChar, and cells are read
 * back straight from segment B800. Two tests call ansiSgr and ansiNumber directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/emulator.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace {

// Rows and columns count from 1 and a cell takes two bytes, character then attribute: row 23,
// column 80 is at offset 22 * 160 + 158 = 3678.
uint8_t ch(int row, int col) { return peekb(0xB800, uint16_t((row - 1) * 160 + (col - 1) * 2)); }
uint8_t at(int row, int col) { return peekb(0xB800, uint16_t((row - 1) * 160 + (col - 1) * 2 + 1)); }

std::string rowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(char(ch(row, c)));
  return s;
}

int redraws = 0;

class AnsiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    pc::bootVideo();
    pc::bootKeyboard();
    pc::bootMultiplex();
    scrInit();
    // The hook only counts, so a row 24 blanked by the emulator stays blank for a test to see.
    textScreen.statusLineRedraw = [] { ++redraws; };
  }
  void SetUp() override {
    emulator = TDANSIEMULATORCLASS();
    textScreen.fgColor = 7;
    textScreen.bgColor = 0;
    scrFill(1, 1, 23, 80, 32, 7);
    // Marks the status rows, so that a write or scroll past row 23 shows.
    scrFill(24, 1, 25, 80, 'S', 0x70);
    cursorMove(1, 1);
    redraws = 0;
  }
  void feed(const std::string& bytes) {
    // unsigned char keeps a byte such as 0xCD at 205; a signed char would reach putChar as a
    // negative number.
    for (unsigned char c : bytes) emulator.putChar(int16_t(c));
  }
  void expectCursor(int row, int col, const std::string& what) {
    EXPECT_EQ(cursorRow(), row) << what;
    EXPECT_EQ(cursorCol(), col) << what;
  }
  TDANSIEMULATORCLASS emulator;
  static sim::Machine machine;
};
sim::Machine AnsiTest::machine;

TEST_F(AnsiTest, KindIsAnsiAndTheBaseOperationsAreNeutral) {
  EXPECT_EQ(emulator.kind(), 1);
  EXPECT_EQ(emulator.keyReady(), 0);
  EXPECT_EQ(emulator.readKey(), 0);
  EXPECT_EQ(emulator.filterKey(324), 324);
}

struct CursorCase {
  const char* bytes;
  int startRow, startCol;
  int row, col;
};

TEST_F(AnsiTest, CursorSequencesStayInsideTheTextArea) {
  // Targets are clamped to rows 1-23 and columns 1-80, and 0 counts as 1. A dropped sequence
  // leaves the cursor alone, but its tail is text: in "5;xH" the x ends it and the H is drawn,
  // moving column 9 to 10.
  const CursorCase cases[] = {
      {"\x1b[5;10H", 1, 1, 5, 10},   {"\x1b[30;100H", 1, 1, 23, 80}, {"\x1b[7H", 3, 3, 7, 1},
      {"\x1b[H", 9, 9, 1, 1},        {"\x1b[0;0H", 9, 9, 1, 1},      {"\x1b[12;40F", 1, 1, 12, 40},
      {"\x1b[F", 9, 9, 1, 1},        {"\x1b[A", 1, 5, 1, 5},         {"\x1b[A", 4, 5, 3, 5},
      {"\x1b[B", 23, 5, 23, 5},      {"\x1b[B", 4, 5, 5, 5},         {"\x1b[C", 4, 80, 4, 80},
      {"\x1b[D", 4, 1, 4, 1},        {"\x1b[3D", 6, 2, 6, 1},        {"\x1b[10A", 6, 2, 1, 2},
      {"\x1b[10B", 20, 2, 23, 2},    {"\x1b[79C", 6, 2, 6, 80},      {"\x1b[65535A", 6, 2, 1, 2},
      {"\x1b[5;H", 9, 9, 9, 9},      {"\x1b[5;xH", 9, 9, 9, 10},      {"\x1b[6;7f", 9, 9, 9, 9},
      {"\x1b[2;3Z", 9, 9, 9, 9},     {"\x1b[3K", 9, 9, 9, 9},
  };
  for (const CursorCase& t : cases) {
    SetUp();
    cursorMove(int16_t(t.startRow), int16_t(t.startCol));
    feed(t.bytes);
    expectCursor(t.row, t.col, t.bytes + 1);
  }
}

TEST_F(AnsiTest, ClearScreenBlanksTheTextAreaAndKeepsTheStatusLine) {
  scrFill(1, 1, 23, 80, 'x', 0x4F);
  cursorMove(10, 10);
  feed("\x1b[2J");
  expectCursor(1, 1, "2J");
  EXPECT_EQ(rowText(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(at(12, 40), 7);
  EXPECT_EQ(ch(24, 1), 'S');
  EXPECT_EQ(at(25, 80), 0x70);
  feed("\x1b[1;1H\x1b[1J");  // only 2 clears
  feed("x");
  feed("\x1b[J");  // dropped after the bracket: J is not drawn
  EXPECT_EQ(rowText(1, 1, 3), "x  ");
}

TEST_F(AnsiTest, FormFeedClearsAndHomes) {
  scrFill(1, 1, 23, 80, 'x', 0x4F);
  cursorMove(10, 10);
  feed("\x0c");
  expectCursor(1, 1, "FF");
  EXPECT_EQ(ch(23, 80), ' ');
  EXPECT_EQ(ch(24, 80), 'S');
}

struct SgrCase {
  const char* bytes;
  int fg, bg;
};

TEST_F(AnsiTest, ColourSequencesSetTheTextColours) {
  // Parameters apply from left to right: 34;41;1;5 takes 0x07 through 0x01, 0x41 and 0x49 to 0xC9,
  // foreground 9 on background 12. An empty parameter beside a semicolon drops the sequence, and a
  // bare m changes nothing.
  const SgrCase cases[] = {
      {"\x1b[1;33;44m", 14, 1}, {"\x1b[1;33;44m\x1b[0m", 7, 0}, {"\x1b[1;33;44m\x1b[m", 14, 1},
      {"\x1b[5;31m", 4, 8},     {"\x1b[34;41;1;5m", 9, 12},    {"\x1b[32;40m", 2, 0},
      {"\x1b[1;m", 7, 0},       {"\x1b[;1m", 7, 0},            {"\x1b[36;22;47m", 3, 7},
      {"\x1b[0;1;37;45m", 15, 5},
  };
  for (const SgrCase& t : cases) {
    SetUp();
    feed(t.bytes);
    EXPECT_EQ(textScreen.fgColor, t.fg) << t.bytes + 1;
    EXPECT_EQ(textScreen.bgColor, t.bg) << t.bytes + 1;
  }
}

TEST_F(AnsiTest, TextIsDrawnInTheCurrentColours) {
  feed("\x1b[1;33;44mHi\x1b[0m!");
  EXPECT_EQ(rowText(1, 1, 3), "Hi!");
  EXPECT_EQ(at(1, 1), 0x1E);
  EXPECT_EQ(at(1, 2), 0x1E);
  EXPECT_EQ(at(1, 3), 0x07);
}

TEST_F(AnsiTest, SgrTableRowByRow) {
  // ANSI numbers colours with red as bit 0 and blue as bit 2, the PC the other way round, so 1
  // becomes 4 and 3 becomes 6. Starting from 0xFF shows that the other bits are kept.
  const uint8_t fg[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ansiSgr(0xFF, int16_t(30 + i)), 0xF8 | fg[i]) << i;
    EXPECT_EQ(ansiSgr(0xFF, int16_t(40 + i)), 0x8F | (fg[i] << 4)) << i;
  }
  EXPECT_EQ(ansiSgr(0x1E, 0), 7);
  EXPECT_EQ(ansiSgr(0x12, 1), 0x1A);
  EXPECT_EQ(ansiSgr(0x12, 5), 0x92);
  for (int16_t p : {2, 4, 7, 8, 29, 38, 39, 48, 49, 100, -1}) EXPECT_EQ(ansiSgr(0x5A, p), 0x5A) << p;
}

TEST_F(AnsiTest, AnsiNumberReadsARunOfDigits) {
  // The pointer moves past the digits; without any, the result is 0 and the pointer stays. 65536
  // wraps to 0 in 16 bits, though its five digits are used up.
  struct {
    const char* text;
    int16_t value;
    size_t used;
  } cases[] = {{"123;4", 123, 3}, {";5", 0, 0}, {"", 0, 0}, {"007m", 7, 3}, {"65536", 0, 5}};
  for (auto& t : cases) {
    const char* p = t.text;
    EXPECT_EQ(ansiNumber(p), t.value) << t.text;
    EXPECT_EQ(size_t(p - t.text), t.used) << t.text;
  }
}

TEST_F(AnsiTest, EraseToEndOfLineUsesGreyOnBlack) {
  feed("\x1b[44m");
  feed(std::string(20, '#'));
  feed("\x1b[10D\x1b[K");
  expectCursor(1, 11, "K");
  EXPECT_EQ(rowText(1, 1, 12), "##########  ");
  EXPECT_EQ(at(1, 10), 0x17);
  EXPECT_EQ(at(1, 11), 0x07);
  EXPECT_EQ(at(1, 80), 0x07);
}

TEST_F(AnsiTest, SaveAndRestoreTheCursor) {
  feed("\x1b[5;6H\x1b[s\x1b[20;30H\x1b[u");
  expectCursor(5, 6, "u");
  // 6n goes to the saved position just as u does, and neither uses it up.
  feed("\x1b[9;9H\x1b[6n");
  expectCursor(5, 6, "6n");
  feed("\x1b[9;9H\x1b[5n");
  expectCursor(9, 9, "5n");
  feed("\x1b[2s\x1b[1;1H\x1b[u");  // s with a number does not save
  expectCursor(5, 6, "2s");
}

TEST_F(AnsiTest, UnknownSequencesAreDroppedAndTheirTailDrawn) {
  feed("\x1b[?7h");
  EXPECT_EQ(rowText(1, 1, 3), "7h ");
  expectCursor(1, 3, "?7h");
}

TEST_F(AnsiTest, EscFollowedByALetterDrawsBoth) {
  feed("\x1bx");
  EXPECT_EQ(ch(1, 1), 27);
  EXPECT_EQ(ch(1, 2), 'x');
  feed("\x1b\x1b[C");  // the first ESC drawn, the second starts a sequence
  EXPECT_EQ(ch(1, 3), 27);
  expectCursor(1, 5, "ESC ESC [C");
}

TEST_F(AnsiTest, TabStopsEveryEightColumns) {
  feed("\t");
  expectCursor(1, 9, "tab at 1");
  feed("\t");
  expectCursor(1, 17, "tab at 9");
  // From column 79 the next stop would be 81, so the tab blanks to the edge in grey and goes on to
  // the next row.
  feed("\x1b[3;79H");
  scrPutCell(3, 80, 'q', 0x4F);
  feed("\t");
  expectCursor(4, 1, "tab at 79");
  EXPECT_EQ(ch(3, 80), ' ');
  EXPECT_EQ(at(3, 80), 0x07);
}

TEST_F(AnsiTest, OverlongSequenceIsDroppedAndTheRestDrawn) {
  feed("\x1b[" + std::string(300, '1') + "m");
  // ESC [ and 253 digits fill the buffer; the next digit is discarded.
  EXPECT_EQ(rowText(1, 1, 47), std::string(46, '1') + "m");
  EXPECT_EQ(textScreen.fgColor, 7);
}

TEST_F(AnsiTest, ControlBytes) {
  // Both 0x08 and 0x7F step back without erasing, so c lands on the a and the b stays. The literal
  // is split because c would otherwise be read as a hex digit of \x7f.
  feed("ab\x08\x7f" "c");
  EXPECT_EQ(rowText(1, 1, 2), "cb");
  feed("\r\n\x01\xcd");
  EXPECT_EQ(ch(2, 1), 1);
  EXPECT_EQ(ch(2, 2), 205);
  int bells = int(machine.speaker->tones.size());
  feed("\x07");
  expectCursor(2, 3, "BEL");
  EXPECT_GT(int(machine.speaker->tones.size()), bells);
  EXPECT_EQ(ch(2, 3), ' ');
}

TEST_F(AnsiTest, CursorBelowTheTextAreaIsPulledBackFirst) {
  scrFill(1, 1, 23, 80, 'x', 0x07);
  scrPutCell(2, 1, 'y', 0x07);
  // Row 25 is outside the text area: the area scrolls one line, z goes to row 23, column 1, row 24
  // is blanked and a status line redraw is asked for once.
  cursorMove(25, 40);
  feed("z");
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(ch(1, 1), 'y');
  EXPECT_EQ(ch(23, 1), 'z');
  EXPECT_EQ(ch(23, 2), ' ');
  EXPECT_EQ(ch(24, 1), ' ');
  EXPECT_EQ(at(24, 1), 0x70);
  expectCursor(23, 2, "pulled back");
}

TEST_F(AnsiTest, LineFeedOnRow23Scrolls) {
  feed("\x1b[1;1Htop\x1b[23;1Hbottom\r\n");
  EXPECT_EQ(rowText(22, 1, 6), "bottom");
  EXPECT_EQ(rowText(23, 1, 6), "      ");
  expectCursor(23, 1, "scrolled");
  EXPECT_EQ(ch(24, 1), 'S');
}

}  // namespace
