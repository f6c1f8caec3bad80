// The underline text cursor: the bottom pixel row of the cursor's cell,
// drawn through the library in the text window's viewport.
#include "pc/graphics.h"
#include "rip/rip_text_window.h"

void RipTextWindow::showCursor() {
  if (cursorShown) return;
  int w = cellWidth(), h = cellHeight();
  int x0 = w * curCol, x1 = x0 + w - 1, y = h * (curRow + 1) - 1;
  getImage(x0, y, x1, y, cursorSave, sizeof cursorSave);
  // The library's line style is the emulator's; a solid thin one needs no change.
  bool solid = drawing.lineStyle == SOLID_LINE && drawing.thickness == NORM_WIDTH;
  if (!solid) setLineStyle(SOLID_LINE, 0, NORM_WIDTH);
  setColor(WHITE);
  line(x0, y, x1, y);
  setColor(drawing.drawColor);
  if (!solid) drawing.applyLineStyle();
  cursorShown = 1;
}

void RipTextWindow::hideCursor() {
  if (!cursorShown) return;
  putImage(cellWidth() * curCol, cellHeight() * (curRow + 1) - 1, cursorSave, sizeof cursorSave,
           COPY_PUT);
  cursorShown = 0;
}
