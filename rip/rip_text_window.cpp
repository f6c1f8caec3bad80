// The text window: control characters, the cursor position, and the RIP
// commands that act on the window.
#include "pc/graphics.h"
#include "rip/rip_emulator.h"

void RIPEMULATORCLASS::setTextWindow(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t wrapFlag,
                                     int16_t size) {
  winLeft = x0;
  winTop = y0;
  winRight = x1;
  winBottom = y1;
  wrap = wrapFlag;
  cellSize = size;
  winCols = int16_t(x1 - x0 + 1);
  winRows = int16_t(y1 - y0 + 1);
  curCol = curRow = 0;
  textBg = 0;
  textFg = 7;
  useTextViewport();
}

void RIPEMULATORCLASS::gotoCell(int16_t col, int16_t row) {
  hideCursor();
  curCol = col;
  curRow = row;
  showCursor();
}

void RIPEMULATORCLASS::clearWindow() {
  hideCursor();
  textBg = 0;
  textFg = 7;
  for (int16_t row = 0; row < winRows; ++row)
    drawCells(0, int16_t(winCols - 1), row, ' ');
  gotoCell(0, 0);
}

void RIPEMULATORCLASS::printGlyph(uint8_t c) {
  // The cursor is the bottom row of this very cell when the library took
  // the window as its viewport: a cell drawn whole covers it then, so its
  // pixels need not be put back first.
  int32_t w = cellWidth(), h = cellHeight();
  bool windowIsViewport = winLeft >= 0 && winTop >= 0 && winLeft <= winRight && winTop <= winBottom &&
                          w * (winRight + 1) <= kRipScreenWidth && h * (winBottom + 1) <= kRipScreenHeight;
  if (windowIsViewport && cellDrawn(curCol, curRow))
    cursorShown = 0;
  else
    hideCursor();
  drawCell(curCol, curRow, c);
  curCol = int16_t(curCol + 1);
  if (wrap && curCol >= winCols) {
    putChar('\r');
    putChar('\n');
  }
  showCursor();
}

void RIPEMULATORCLASS::textByte(uint8_t c) {
  showCursor();
  if (cmdLen != 0) {
    ansiByte(c);
    return;
  }
  atLineStart = 0;
  switch (c) {
    case 27:
      cmdBuf[0] = char(c);
      cmdLen = 1;
      break;
    case 7:
      break;
    case 8:
      if (curCol > 0) {
        hideCursor();
        curCol = int16_t(curCol - 1);
        drawCell(curCol, curRow, ' ');
        showCursor();
      }
      break;
    case 9:
      do putChar(' ');
      while (curCol % 8 != 0);
      break;
    case 10:
      hideCursor();
      curRow = int16_t(curRow + 1);
      if (wrap && curRow >= winRows) {
        scrollWindow();
        curRow = int16_t(winRows - 1);
      }
      showCursor();
      atLineStart = 1;
      break;
    case 12:
      clearWindow();
      atLineStart = 1;
      break;
    case 13:
      hideCursor();
      curCol = 0;
      showCursor();
      break;
    default:
      printGlyph(c);
      break;
  }
}

void RIPEMULATORCLASS::cmdTextWindow(const char* p, int16_t) {
  int16_t x0 = int16_t(decodeBase36(p, 2)), y0 = int16_t(decodeBase36(p + 2, 2));
  int16_t x1 = int16_t(decodeBase36(p + 4, 2)), y1 = int16_t(decodeBase36(p + 6, 2));
  int16_t wrapFlag = int16_t(decodeBase36(p + 8, 1)), size = int16_t(decodeBase36(p + 9, 1));
  bool same = x0 == winLeft && y0 == winTop && x1 == winRight && y1 == winBottom && size == cellSize;
  winLeft = x0;
  winTop = y0;
  winRight = x1;
  winBottom = y1;
  wrap = wrapFlag;
  cellSize = size;
  winCols = int16_t(x1 - x0 + 1);
  winRows = int16_t(y1 - y0 + 1);
  if (!same) curCol = curRow = 0;
}

void RIPEMULATORCLASS::cmdGotoXY(const char* p, int16_t) {
  curCol = int16_t(decodeBase36(p, 2));
  curRow = int16_t(decodeBase36(p + 2, 2));
}

void RIPEMULATORCLASS::cmdHome(const char*, int16_t) { curCol = curRow = 0; }

void RIPEMULATORCLASS::cmdEraseEol(const char*, int16_t) {
  ripMode = 0;
  atLineStart = 0;
  keepGraphicsPosition();
  useTextViewport();
  cmdLen = 0;
  putChar(27);
  putChar('[');
  putChar('K');
  escapePending = 0;
  atLineStart = 0;
  ripMode = 1;
  useGraphicsViewport();
}

void RIPEMULATORCLASS::cmdEraseWindow(const char*, int16_t) {
  keepGraphicsPosition();
  useTextViewport();
  clearViewport();
  curCol = curRow = 0;
  useGraphicsViewport();
}

void RIPEMULATORCLASS::cmdEndScene(const char*, int16_t) {
  keepGraphicsPosition();
  useTextViewport();
  showCursor();
  useGraphicsViewport();
}
