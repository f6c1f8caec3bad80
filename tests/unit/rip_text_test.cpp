// The text window: cells in every size, wrap and scroll, control characters,
// ANSI sequences and the RIP commands on the window.
#include "tests/unit/rip_fixture.h"

namespace {

using riptest::pixel;
using riptest::RipTest;

// The text window alone, on the graphics screen the emulator has started,
// with an owner that gives every byte straight back to it: the cursor
// moves, wrap, ANSI clamping to the window, and the byte after a lone ESC
// handed to the owner.
class WindowOwner : public EMULATORCLASS {
 public:
  RipDrawingState drawing;
  RipTextWindow window{*this, drawing};
  std::string given;
  void putChar(int16_t c) override {
    given += char(c);
    window.textByte(uint8_t(c));
  }
  void feed(const std::string& bytes) {
    for (unsigned char c : bytes) window.textByte(c);
  }
};

TEST_F(RipTest, TextWindowPartMovesWrapsAndClamps) {
  WindowOwner o;
  o.window.fontBits = std::make_unique<uint8_t[]>(kRipFontBytes);
  o.window.setWindow(2, 1, 11, 2, 1, 0);  // 10 columns, 2 rows
  EXPECT_EQ(o.window.winCols, 10);
  EXPECT_EQ(o.window.winRows, 2);
  o.feed("abc");
  EXPECT_EQ(o.window.curCol, 3);
  EXPECT_EQ(o.window.atLineStart, 0);
  o.feed("\x1b[99C");
  EXPECT_EQ(o.window.curCol, 9);
  o.feed("\x1b[2;40H");
  EXPECT_EQ(o.window.curRow, 1);
  EXPECT_EQ(o.window.curCol, 9);
  o.given.clear();
  o.feed("z");  // the last column: a line end follows, through the owner
  EXPECT_EQ(o.given, "\r\n");
  EXPECT_EQ(o.window.curCol, 0);
  EXPECT_EQ(o.window.curRow, 1);  // scrolled
  EXPECT_EQ(o.window.atLineStart, 1);
  o.given.clear();
  o.feed("\x1bq");
  EXPECT_EQ(o.given, "q");
  EXPECT_EQ(o.window.curCol, 2);  // the ESC glyph and "q"
  o.feed("\x1b[1;33;44m");
  EXPECT_EQ(o.window.textFg, 14);
  EXPECT_EQ(o.window.textBg, 1);
  o.feed("\f");
  EXPECT_EQ(o.window.textFg, 7);
  EXPECT_EQ(o.window.curCol, 0);
  EXPECT_EQ(o.window.curRow, 0);
}

class RipTextTest : public RipTest {
 protected:
  // The glyph of c, size table, drawn at screen pixel (x, y) in fg on bg;
  // the underline cursor's row is left out when the cursor is on the cell.
  std::string cellDifference(int table, int x, int y, uint8_t c, int fg, int bg) {
    static const int widths[5] = {8, 7, 8, 7, 16}, heights[5] = {8, 8, 14, 14, 14};
    const uint8_t* g = state().glyph(table, c);
    RipTestAccess s = state();
    bool underCursor = s.cursorShown() && x == s.cellWidth() * (s.winLeft() + s.curCol()) &&
                       y == s.cellHeight() * (s.winTop() + s.curRow());
    for (int r = 0; r < heights[table] - (underCursor ? 1 : 0); ++r)
      for (int i = 0; i < widths[table]; ++i) {
        bool on = table == 4 ? (g[2 * r + i / 8] >> (7 - i % 8)) & 1 : (g[r] >> (7 - i)) & 1;
        int want = on ? fg : bg;
        if (pixel(x + i, y + r) != want)
          return "pixel " + std::to_string(x + i) + "," + std::to_string(y + r) + " is " +
                 std::to_string(pixel(x + i, y + r)) + ", not " + std::to_string(want);
      }
    return "";
  }
  void fillScreen(int color) {
    char line[32];
    std::snprintf(line, sizeof line, "!|S01%02X|B0000HZ9Q", color);
    rip(line);
  }
  std::pair<int, int> cursor() { return {state().curCol(), state().curRow()}; }
};

TEST_F(RipTextTest, EightyCharactersWrapAndTheBottomScrolls) {
  feed(std::string(80, 'A'));
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  feed("B");
  EXPECT_EQ(cellDifference(0, 0, 8, 'B', 7, 0), "");
  EXPECT_EQ(state().atLineStart(), 0);
  // Down to the last row, then one more line scrolls the window.
  feed("\r\n" + std::string(40, '\n'));
  EXPECT_EQ(cursor(), std::make_pair(0, 42));
  feed("\n");
  EXPECT_EQ(cursor(), std::make_pair(0, 42));
  EXPECT_EQ(cellDifference(0, 0, 0, 'B', 7, 0), "");
  EXPECT_EQ(cellDifference(0, 8, 0, ' ', 7, 0), "");
  EXPECT_EQ(cellDifference(0, 0, 336, ' ', 7, 0), "");
}

TEST_F(RipTextTest, LineFeedKeepsTheColumn) {
  feed("abc\n");
  EXPECT_EQ(cursor(), std::make_pair(3, 1));
  EXPECT_EQ(state().atLineStart(), 1);
  feed("d\r\n");
  EXPECT_EQ(cursor(), std::make_pair(0, 2));
}

TEST_F(RipTextTest, TabsAndBackspace) {
  struct Case {
    const char* text;
    int col;
  } cases[] = {{"\t", 8}, {"12345678\t", 16}, {"abc\t", 8}, {"\b", 0}, {"abcde\b", 4}};
  for (const Case& c : cases) {
    feed("\r");
    feed(c.text);
    EXPECT_EQ(state().curCol(), c.col) << c.text;
  }
  EXPECT_EQ(cellDifference(0, 32, 0, ' ', 7, 0), "");  // the backspaced "e"
}

TEST_F(RipTextTest, FormFeedClearsInGreyOnBlack) {
  feed("\x1b[1;31;44mred on blue");
  EXPECT_EQ(state().textFg(), 12);
  EXPECT_EQ(state().textBg(), 1);
  EXPECT_EQ(cellDifference(0, 0, 0, 'r', 12, 1), "");
  feed("\f");
  EXPECT_EQ(state().textFg(), 7);
  EXPECT_EQ(state().textBg(), 0);
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  EXPECT_EQ(state().atLineStart(), 1);
  for (int x = 0; x < 640; x += 9) EXPECT_EQ(pixel(x, 3), 0) << x;
}

TEST_F(RipTextTest, Colours) {
  struct Case {
    const char* sequence;
    int fg, bg;
  } cases[] = {
      {"\x1b[1;31m", 12, 0}, {"\x1b[44m", 12, 1}, {"\x1b[m", 12, 1},  {"\x1b[0m", 7, 0},
      {"\x1b[5;44m", 7, 9},  {"\x1b[32m", 2, 9},  {"\x1b[1;36m", 11, 9}, {"\x1b[0;33;40m", 6, 0},
  };
  for (const Case& c : cases) {
    feed(c.sequence);
    EXPECT_EQ(state().textFg(), c.fg) << c.sequence + 1;
    EXPECT_EQ(state().textBg(), c.bg) << c.sequence + 1;
  }
  feed("\x1b[0;5;44mX");
  EXPECT_EQ(cellDifference(0, 0, 0, 'X', 7, 1), "");  // background 9 is drawn as 1
}

TEST_F(RipTextTest, CursorPositions) {
  struct Case {
    const char* sequence;
    int col, row;
  } cases[] = {
      {"\x1b[5;10H", 9, 4}, {"\x1b[99;99H", 79, 42}, {"\x1b[0;0H", 0, 0}, {"\x1b[7H", 0, 6},
      {"\x1b[3B", 0, 9},    {"\x1b[A", 0, 8},        {"\x1b[20C", 20, 8}, {"\x1b[99D", 0, 8},
      {"\x1b[D", 0, 8},     {"\x1b[C", 1, 8},        {"\x1b[3;F", 1, 8},  {"\x1b[F", 0, 0},
  };
  for (const Case& c : cases) {
    feed(c.sequence);
    EXPECT_EQ(cursor(), std::make_pair(c.col, c.row)) << c.sequence + 1;
  }
}

TEST_F(RipTextTest, HomeThenTextShowsAllOfIt) {
  feed("\x1b[10;10H\x1b[Hok");
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
  EXPECT_EQ(cellDifference(0, 0, 0, 'o', 7, 0), "");
  EXPECT_EQ(cellDifference(0, 8, 0, 'k', 7, 0), "");
}

TEST_F(RipTextTest, SaveAndRestore) {
  feed("\x1b[3;4H\x1b[sabc\r\n\x1b[u");
  EXPECT_EQ(cursor(), std::make_pair(3, 2));
}

TEST_F(RipTextTest, EscapeWithoutBracketShowsItsGlyph) {
  feed("\x1bx");
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
  EXPECT_EQ(cellDifference(0, 0, 0, 27, 7, 0), "");
  EXPECT_EQ(cellDifference(0, 8, 0, 'x', 7, 0), "");
}

TEST_F(RipTextTest, EraseDisplayOnlyWithTwo) {
  feed("abc\x1b[1J");
  EXPECT_EQ(cellDifference(0, 0, 0, 'a', 7, 0), "");
  feed("\x1b[J");
  EXPECT_EQ(cellDifference(0, 0, 0, 'a', 7, 0), "");
  feed("\x1b[2J");
  EXPECT_EQ(cellDifference(0, 0, 0, ' ', 7, 0), "");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

TEST_F(RipTextTest, EraseToEndOfLine) {
  feed("abcdef\x1b[3D\x1b[K");
  EXPECT_EQ(cellDifference(0, 16, 0, 'c', 7, 0), "");
  EXPECT_EQ(cellDifference(0, 24, 0, ' ', 7, 0), "");
  feed("\r\nabcdef\r");
  rip("!|g0201|>");
  EXPECT_EQ(cellDifference(0, 8, 8, 'b', 7, 0), "");
  EXPECT_EQ(cellDifference(0, 16, 8, ' ', 7, 0), "");
  EXPECT_EQ(state().ripMode(), 0);
}

TEST_F(RipTextTest, UnknownSequencesLeaveNoTrace) {
  feed("\x1b[1;2;3x\x1b[;1mA");
  EXPECT_EQ(cursor(), std::make_pair(3, 0));  // "1mA" after the dropped ";" is text
  EXPECT_EQ(cellDifference(0, 0, 0, '1', 7, 0), "");
}

TEST_F(RipTextTest, WindowCommandKeepsOrMovesTheCursor) {
  feed("abc");
  rip("!|w0000271610");
  EXPECT_EQ(cursor(), std::make_pair(3, 0));
  rip("!|w0101271610");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  EXPECT_EQ(state().winCols(), 79);
  EXPECT_EQ(state().winRows(), 42);
}

TEST_F(RipTextTest, BigCellsFromColumnFive) {
  rip("!|w05000Z0O14");
  feed("W");
  EXPECT_EQ(cellDifference(4, 80, 0, 'W', 7, 0), "");
}

TEST_F(RipTextTest, TextWindowCommands) {
  feed("hello");
  rip("!|g0A05|H");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  rip("!|g0A05");
  EXPECT_EQ(cursor(), std::make_pair(10, 5));
  rip("!|e");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
  EXPECT_EQ(cellDifference(0, 0, 0, ' ', 7, 0), "");
}

TEST_F(RipTextTest, SevenPixelCellsLeaveTheirNeighbours) {
  fillScreen(12);
  // Cells of 7 pixels, columns 1-3 of rows 1-2: x 7-27, y 8-23.
  rip("!|w0101030211");
  feed("\x1b[44mAB");
  EXPECT_EQ(cellDifference(1, 7, 8, 'A', 7, 1), "");
  EXPECT_EQ(cellDifference(1, 14, 8, 'B', 7, 1), "");
  for (int y = 8; y < 24; ++y) {
    EXPECT_EQ(pixel(6, y), 12) << y;
    EXPECT_EQ(pixel(28, y), 12) << y;
  }
  feed("C\r\n\r\n");  // the window scrolls
  EXPECT_EQ(cellDifference(1, 7, 8, ' ', 7, 1), "");
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(pixel(6, y), 12) << y;
    EXPECT_EQ(pixel(28, y), 12) << y;
  }
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(pixel(x, 7), 12) << x;
    EXPECT_EQ(pixel(x, 24), 12) << x;
  }
}

// A scroll moves the window's pixels up a cell row, exactly within its
// columns, blanks the last row, and leaves the display's registers as they
// were: 8-pixel cells over the whole width, then 7-pixel cells whose window
// begins and ends inside a byte.
TEST_F(RipTextTest, ScrollMovesTheWindowsPixelsAndLeavesTheRegisters) {
  struct Case {
    const char* window;
    int left, top, right, bottom, h;
  } cases[] = {{"w0005270B10", 0, 40, 639, 95, 8}, {"w03020F0611", 21, 16, 111, 55, 8}};
  for (const Case& k : cases) {
    rip("!|*");
    // Lines of 64 pixels, each row's in other colours.
    auto tile = [](int x, int y) { return ((x - x % 64) / 7 + y * 3) % 15 + 1; };
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 640; x += 64)
        rip("!|c" + riptest::b36(tile(x, y)) + "|L" + riptest::b36(x) + riptest::b36(y) + riptest::b36(x + 63) +
            riptest::b36(y));
    rip("!|" + std::string(k.window));
    feed("\x1b[99;1H\n");  // a line feed on the last row
    RipTestAccess st = state();
    int cursorY = k.bottom, cursorX0 = k.left, cursorX1 = k.left + st.cellWidth() - 1;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 640; ++x) {
        bool inside = x >= k.left && x <= k.right && y >= k.top && y <= k.bottom;
        int want = !inside ? tile(x, y) : y + k.h <= k.bottom ? tile(x, y + k.h) : 0;
        if (y == cursorY && x >= cursorX0 && x <= cursorX1) want = 15;
        ASSERT_EQ(pixel(x, y), want) << k.window << " at " << x << "," << y;
      }
    outportb(0x3C4, 2);
    EXPECT_EQ(inportb(0x3C5), 0x0F);
    for (auto [index, value] : {std::pair{5, 0}, {8, 0xFF}, {4, 0}}) {
      outportb(0x3CE, uint8_t(index));
      EXPECT_EQ(inportb(0x3CF), value) << index;
    }
  }
}

TEST_F(RipTextTest, NoWrapLetsTheCursorLeave) {
  rip("!|w0000040100");
  feed("abcdefg");
  EXPECT_EQ(cursor(), std::make_pair(7, 0));
  EXPECT_EQ(pixel(44, 3), 0);  // "f" in column 5 is not drawn
}

TEST_F(RipTextTest, UnderlineCursorFollowsTheText) {
  feed("ab");
  for (int x = 16; x < 24; ++x) EXPECT_EQ(pixel(x, 7), 15) << x;
  EXPECT_EQ(pixel(8, 7), 0);
  rip("!|c02");  // opening a RIP line takes the cursor away
  for (int x = 16; x < 24; ++x) EXPECT_EQ(pixel(x, 7), 0) << x;
  rip("!|#");
  for (int x = 16; x < 24; ++x) EXPECT_EQ(pixel(x, 7), 15) << x;
}

// The cursor is drawn only once something looks at the screen or draws on
// it. Looking after every byte draws it every time, as at once; looking only
// at the end must leave the same pixels, colour, line style, write mode and
// result, which two diagonals drawn through the library afterwards show.
TEST_F(RipTextTest, CursorDrawnWhenLookedAtLeavesWhatDrawingItAtOnceDoes) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string line100(100, 'x');
  const Case cases[] = {
      {"text, wrap and line ends", "Hello\r\n" + line100 + "\r\nab\r\ncd\n"},
      {"controls", "abc\b\bX\tY\x0cZ\x07"},
      {"ANSI moves, erase and colours", "\x1b[5;10Hxy\x1b[2Aq\x1b[Kz\x1b[s\x1b[31;1mred\x1b[44m\x1b[u!\x1b[6n\x1b[2J."},
      {"lone ESC", "a\x1bxb"},
      {"dotted thick style, then text", "ab\r\n!|=01000003\r\ncd\x1b[3Ce"},
      {"user style and XOR writes", "ab\r\n!|=0400F003|W01\r\ncd\r\nef"},
      {"colour and text window commands mid-text", "ab\r\n!|c02|w0205200A11\r\ncdef\r\ng"},
      {"seven-pixel cells", "!|w0000100011\r\nabcdefghijklmnopqrstuvwxyz"},
      {"big cells past the screen", "!|w1000500A14\r\nabcdefghijklmnopqrstuvwxyz\r\nab"},
      {"no wrap past the window", "!|w0000040100\r\nabcdefg\r\nhi"},
      {"viewport and reset", "ab\r\n!|v00000A0A|*\r\ncd"},
      {"scrolling", [] {
         std::string s;
         for (int i = 0; i < 50; ++i) s += "line " + std::to_string(i) + "\r\n";
         return s;
       }()},
  };
  struct Result {
    std::vector<uint8_t> text, diagonals;
    int color, result;
  };
  auto run = [&](const std::string& bytes, bool lookEveryByte) {
    emu->shutdown();
    emu = std::make_unique<RIPEMULATORCLASS>();
    emu->start();
    emu->lineStart();
    for (char c : bytes) {
      emu->putChar(uint8_t(c));
      if (lookEveryByte) (void)pc::graphicsPixels();
    }
    Result r;
    r.text.assign(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350);
    r.color = getColor();
    r.result = graphResult();
    setViewport(0, 0, 639, 349, 1);
    line(0, 0, 639, 349);
    line(0, 349, 639, 0);
    r.diagonals.assign(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350);
    return r;
  };
  for (const Case& c : cases) {
    Result atOnce = run(c.bytes, true), late = run(c.bytes, false);
    EXPECT_TRUE(atOnce.text == late.text) << c.name;
    EXPECT_TRUE(atOnce.diagonals == late.diagonals) << c.name;
    EXPECT_EQ(atOnce.color, late.color) << c.name;
    EXPECT_EQ(atOnce.result, late.result) << c.name;
  }
}

}  // namespace
