// The underline text cursor: the bottom pixel row of the cursor's cell,
// drawn through the library in the text window's viewport. Showing it only
// puts the drawing off until something uses the display: text written a
// line at a time covers the cursor's row with the next cell at once.
#include "pc/graphics.h"
#include "rip/rip_text_window.h"

RipTextWindow::~RipTextWindow() { settleCursor(); }

void RipTextWindow::showCursor() {
  if (cursorShown || cursorPending) return;
  cursorPending = 1;
  deferDrawing([](void* window) { static_cast<RipTextWindow*>(window)->drawCursor(); }, this);
}

void RipTextWindow::settleCursor() {
  if (cursorPending && takeBackDrawing(this)) drawCursor();
}

void RipTextWindow::drawCursor() {
  cursorPending = 0;
  int w = cellWidth(), h = cellHeight();
  int x0 = w * curCol, x1 = x0 + w - 1, y = h * (curRow + 1) - 1;
  getImage(x0, y, x1, y, cursorSave, sizeof cursorSave);
  // The library's line style is the emulator's; a solid thin one needs no change.
  if (!cursorLineSolid()) setLineStyle(SOLID_LINE, 0, NORM_WIDTH);
  setColor(WHITE);
  line(x0, y, x1, y);
  restoreDrawingStyle();
  cursorShown = 1;
}

void RipTextWindow::hideCursor() {
  if (cursorPending) {
    // Never drawn: the library keeps only what drawing it would have set.
    takeBackDrawing(this);
    cursorPending = 0;
    restoreDrawingStyle();
    return;
  }
  if (!cursorShown) return;
  putImage(cellWidth() * curCol, cellHeight() * (curRow + 1) - 1, cursorSave, sizeof cursorSave,
           COPY_PUT);
  cursorShown = 0;
}

bool RipTextWindow::cursorLineSolid() const {
  return drawing.lineStyle == SOLID_LINE && drawing.thickness == NORM_WIDTH;
}

void RipTextWindow::restoreDrawingStyle() const {
  setColor(drawing.drawColor);
  if (!cursorLineSolid()) drawing.applyLineStyle();
}
