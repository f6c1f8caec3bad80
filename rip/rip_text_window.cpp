// The text window: its place, control characters and the cursor position.
#include "pc/graphics.h"
#include "rip/rip_text_window.h"

void RipTextWindow::setWindow(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t wrapFlag,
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
  // Comes last, as the viewport is worked out from the corners and cell size just stored.
  useViewport();
}

void RipTextWindow::gotoCell(int16_t col, int16_t row) {
  // Hidden while curCol and curRow still name the cell the cursor is on.
  hideCursor();
  curCol = col;
  curRow = row;
  showCursor();
}

void RipTextWindow::clearWindow() {
  hideCursor();
  textBg = 0;
  textFg = 7;
  for (int16_t row = 0; row < winRows; ++row)
    drawCells(0, int16_t(winCols - 1), row, ' ');
  gotoCell(0, 0);
}

void RipTextWindow::printGlyph(uint8_t c) {
  // The cursor is the bottom row of this very cell when the library took
  // the window as its viewport: a cell drawn whole covers it then, so its
  // pixels need not be put back first.
  bool drawn = cellDrawn(curCol, curRow);
  if (!cursorPending && drawn && windowIsViewport())
    cursorShown = 0;
  else
    hideCursor();
  // A cell outside is skipped, yet the column still advances.
  if (drawn) drawRun(curCol, curCol, curRow, c);
  curCol = int16_t(curCol + 1);
  // In an 80-column window a character in column 79 makes curCol 80, and the line end sent through
  // the owner starts the next row. Without wrap the column runs on.
  if (wrap && curCol >= winCols) {
    owner.putChar('\r');
    owner.putChar('\n');
  }
  showCursor();
}

bool RipTextWindow::windowIsViewport() const {
  int32_t w = cellWidth(), h = cellHeight();
  // The right and bottom cells count whole: the default window needs 8 * 80 = 640 by 8 * 43 = 344
  // pixels, which fits.
  return winLeft >= 0 && winTop >= 0 && winLeft <= winRight && winTop <= winBottom &&
         w * (winRight + 1) <= kRipScreenWidth && h * (winBottom + 1) <= kRipScreenHeight;
}

void RipTextWindow::controlByte(uint8_t c) {
  switch (c) {
    case 7:
      break;
    case 8:
      // Backspace also blanks the cell it moves to, and does nothing in column 0.
      if (curCol > 0) {
        hideCursor();
        curCol = int16_t(curCol - 1);
        drawCell(curCol, curRow, ' ');
        showCursor();
      }
      break;
    case 9:
      // At least one space: column 5 goes to 8, and 8 to 16. A wrap to column 0 ends the loop too.
      do owner.putChar(' ');
      while (curCol % 8 != 0);
      break;
    case 10:
      hideCursor();
      curRow = int16_t(curRow + 1);
      // Only a wrapped window scrolls; otherwise the row runs past the bottom.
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

void RipTextWindow::useViewport() const {
  int16_t w = cellWidth(), h = cellHeight();
  // The last pixel is one short of the next cell: 8 * 80 - 1 = 639.
  setViewport(w * winLeft, h * winTop, w * (winRight + 1) - 1, h * (winBottom + 1) - 1, 1);
}
