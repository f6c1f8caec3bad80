// The RIP commands that act on the text window.
#include "pc/graphics.h"
#include "rip/rip_emulator.h"

void RIPEMULATORCLASS::cmdTextWindow(const char* p, int16_t) {
  int16_t x0 = int16_t(decodeBase36(p, 2)), y0 = int16_t(decodeBase36(p + 2, 2));
  int16_t x1 = int16_t(decodeBase36(p + 4, 2)), y1 = int16_t(decodeBase36(p + 6, 2));
  int16_t wrapFlag = int16_t(decodeBase36(p + 8, 1)), size = int16_t(decodeBase36(p + 9, 1));
  // Sending the same corners and cell size again keeps the cursor where it is, even if the wrap
  // flag differs.
  bool same = x0 == text.winLeft && y0 == text.winTop && x1 == text.winRight && y1 == text.winBottom &&
              size == text.cellSize;
  text.winLeft = x0;
  text.winTop = y0;
  text.winRight = x1;
  text.winBottom = y1;
  text.wrap = wrapFlag;
  text.cellSize = size;
  // Both corners lie inside the window, so columns 0 to 79 make 80.
  text.winCols = int16_t(x1 - x0 + 1);
  text.winRows = int16_t(y1 - y0 + 1);
  if (!same) text.curCol = text.curRow = 0;
}

void RIPEMULATORCLASS::cmdGotoXY(const char* p, int16_t) {
  // Taken as sent, with no clamp to the window; cellDrawn decides later whether anything shows
  // there.
  text.curCol = int16_t(decodeBase36(p, 2));
  text.curRow = int16_t(decodeBase36(p + 2, 2));
}

void RIPEMULATORCLASS::cmdHome(const char*, int16_t) { text.curCol = text.curRow = 0; }

void RIPEMULATORCLASS::cmdEraseEol(const char*, int16_t) {
  parser.leave();
  text.atLineStart = 0;
  drawing.keepPosition();
  text.useViewport();
  // Forgets a half-read sequence, so that the ESC below begins a new one instead of ending the
  // old.
  text.ansi.drop();
  putChar(27);
  putChar('[');
  putChar('K');
  text.atLineStart = 0;
  parser.enter();
  drawing.useViewport();
}

void RIPEMULATORCLASS::cmdEraseWindow(const char*, int16_t) {
  drawing.keepPosition();
  text.useViewport();
  // Clears the text window alone, because the line above made it the viewport; the drawing
  // viewport must come back afterwards.
  clearViewport();
  text.curCol = text.curRow = 0;
  drawing.useViewport();
}

void RIPEMULATORCLASS::cmdEndScene(const char*, int16_t) {
  drawing.keepPosition();
  text.useViewport();
  text.showCursor();
  drawing.useViewport();
}
