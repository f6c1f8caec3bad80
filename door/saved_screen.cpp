/*
 * Copies the local screen with its cursor and colours, and later sends it out again as ordinary
 * output so that a remote caller's terminal is redrawn too. returnToSaved comes last, because
 * repainting moves the cursor and changes the colours.
 */
#include "door/saved_screen.h"

#include "door/console.h"
#include "door/session.h"
#include "screen/screen.h"

void saveScreen(SavedScreen& saved) {
  saved.column = cursorCol();
  saved.row = cursorRow();
  saved.fg = currentFg();
  saved.bg = currentBg();
  scrSave(1, 1, 25, 80, saved.cells);
}

void repaintScreen(const SavedScreen& saved) {
  uint8_t lastAttribute = 0;
  for (int row = 1; row <= 23; ++row) {
    // Stopping short on the last row keeps both screens from scrolling.
    int lastColumn = row == 23 ? 78 : 80;
    for (int column = 1; column <= lastColumn; ++column) {
      // Each cell takes two bytes: row 2, column 3 starts at (80 + 2) * 2 = 164.
      const uint8_t* cell = &saved.cells[((row - 1) * 80 + (column - 1)) * 2];
      if (session.ansi && cell[1] != lastAttribute) {
        char sequence[16];
        outPrintf("%s", attrToAnsi(cell[1], sequence));
        lastAttribute = cell[1];
      }
      outChar(cell[0]);
    }
  }
}

void returnToSaved(const SavedScreen& saved) {
  setColor(saved.fg, saved.bg);
  outPrintf(" \b");
  gotoXY(saved.column, saved.row);
}
