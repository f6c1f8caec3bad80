// The text window of the RIP terminal: its place and cell size, the cells
// drawn with VUZURA.FNT, the cursor, and the ANSI sequences in the text.
#pragma once

#include <cstdint>
#include <memory>

#include "rip/rip_command_parser.h"
#include "rip/rip_drawing_state.h"
#include "screen/ansi_tokenizer.h"
#include "screen/emulator.h"

// A text cell size: its pixels, and its glyph table in VUZURA.FNT's glyph block.
struct RipCellFormat {
  int16_t width, height, offset, bytes;
};
inline constexpr int16_t kRipScreenWidth = 640, kRipScreenHeight = 350;
inline constexpr RipCellFormat kRipCells[5] = {
    {8, 8, 0, 8}, {7, 8, 2048, 8}, {8, 14, 4096, 14}, {7, 14, 7680, 14}, {16, 14, 11264, 28},
};

struct RipTextWindow {
  // The emulator the window belongs to, through which the bytes it gives
  // back (a line end after the last column, the byte after a lone ESC) go
  // again; and the drawing state, whose colour and line style the cursor
  // puts back.
  RipTextWindow(EMULATORCLASS& owner, const RipDrawingState& drawing) : owner(owner), drawing(drawing) {}
  RipTextWindow(const RipTextWindow&) = delete;
  RipTextWindow& operator=(const RipTextWindow&) = delete;
  ~RipTextWindow();

  void setWindow(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t wrapFlag, int16_t size);
  void drawCell(int16_t col, int16_t row, uint8_t c);
  // Cells first to last of a row, all showing c, as drawCell draws each.
  void drawCells(int16_t first, int16_t last, int16_t row, uint8_t c);
  // Cells first to last of a row that drawCell draws, all showing c.
  void drawRun(int16_t first, int16_t last, int16_t row, uint8_t c);
  void drawSharedCell(int16_t col, int16_t row, const uint8_t* glyph, uint8_t fg, uint8_t bg);
  // Whether drawCell draws the cell: not beyond an unwrapped window or the screen.
  bool cellDrawn(int16_t col, int16_t row) const {
    if (!wrap && (col >= winCols || row >= winRows)) return false;
    const RipCellFormat& f = cellFormat();
    int32_t x = int32_t(f.width) * (winLeft + col), y = int32_t(f.height) * (winTop + row);
    return x >= 0 && y >= 0 && x + f.width <= kRipScreenWidth && y + f.height <= kRipScreenHeight;
  }
  void showCursor();
  void hideCursor();
  // A cursor shown but not yet drawn is drawn now: before the emulator's own
  // state changes other than through its text.
  void settleCursor();
  void gotoCell(int16_t col, int16_t row);
  void scrollWindow();
  void clearWindow();
  // Text, ANSI sequences and control bytes to the window (rip_ansi.cpp).
  void textByte(uint8_t c);
  void controlByte(uint8_t c);
  void printGlyph(uint8_t c);
  // The window as the library's viewport, as text needs it.
  void useViewport() const;
  // cellSize's cell: values above 4 act as 4, and one that is not a digit at all as 0.
  const RipCellFormat& cellFormat() const { return kRipCells[cellSize < 0 ? 0 : cellSize > 4 ? 4 : cellSize]; }
  int16_t cellWidth() const { return cellFormat().width; }
  int16_t cellHeight() const { return cellFormat().height; }

  EMULATORCLASS& owner;
  const RipDrawingState& drawing;

  int16_t winLeft = 0, winTop = 0, winRight = 79, winBottom = 42;
  int16_t wrap = 1;
  int16_t cellSize = 0;
  int16_t curCol = 0, curRow = 0;
  int16_t textBg = 0, textFg = 7;
  int16_t winRows = 43, winCols = 80;
  int16_t savedCol = 0, savedRow = 0;
  int16_t cursorShown = 0;    // drawn, its pixels in cursorSave
  int16_t cursorPending = 0;  // shown, its drawing put off
  uint8_t cursorSave[32] = {};
  std::unique_ptr<uint8_t[]> fontBits;
  int16_t atLineStart = 1;
  // ANSI sequences in text share the command line's length limit.
  AnsiTokenizer<kRipCommandSize - 1> ansi;

 private:
  struct AnsiInterpreter;
  void drawCursor();
  // Whether useViewport gives the library the window itself, unclipped by the screen.
  bool windowIsViewport() const;
  bool cursorLineSolid() const;
  // The drawing colour and line style, as drawing the cursor leaves them.
  void restoreDrawingStyle() const;
};
