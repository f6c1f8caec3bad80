// ANSI sequences in the text window: cursor moves, erasing and colours.
#include <algorithm>

#include "rip/rip_text_window.h"
#include "screen/ansi_colors.h"

namespace {

constexpr uint16_t kLargest = 32767;

// Takes 32 bits so that a cell plus or minus a count of up to 32767 is still exact here and stops
// at the window's edge instead of wrapping.
int16_t clampCell(int32_t value, int16_t last) {
  return int16_t(std::max<int32_t>(0, std::min<int32_t>(last, value)));
}

}  // namespace

// Holds only the window reference, so one can be made for each byte: the cursor, saved cell and
// colours it changes live in the window.
struct RipTextWindow::AnsiInterpreter {
  RipTextWindow& w;

  void text(uint8_t c) { w.printGlyph(c); }
  void control(uint8_t c) { w.controlByte(c); }

  // A lone ESC is drawn as its glyph, and the byte after it goes through
  // the emulator afresh.
  void escape(uint8_t c) {
    w.hideCursor();
    w.printGlyph(27);
    w.owner.putChar(c);
    w.showCursor();
  }

  void csi(uint8_t c) {
    int16_t lastRow = int16_t(w.winRows - 1), lastCol = int16_t(w.winCols - 1);
    switch (c) {
      case 'A': w.gotoCell(w.curCol, clampCell(w.curRow - 1, lastRow)); break;
      case 'B': w.gotoCell(w.curCol, clampCell(w.curRow + 1, lastRow)); break;
      case 'C': w.gotoCell(clampCell(w.curCol + 1, lastCol), w.curRow); break;
      case 'D': w.gotoCell(clampCell(w.curCol - 1, lastCol), w.curRow); break;
      case 'H':
      case 'F': w.gotoCell(0, 0); break;
      case 'K':
        w.hideCursor();
        // Blanks the cursor's own cell too, through column winCols - 1.
        for (int16_t col = w.curCol; col < w.winCols; ++col) w.drawCell(col, w.curRow, ' ');
        w.showCursor();
        break;
      case 's':
        w.savedCol = w.curCol;
        w.savedRow = w.curRow;
        break;
      case 'u': w.gotoCell(w.savedCol, w.savedRow); break;
      default: break;
    }
  }

  // Numbers past 32767 count as 32767.
  void csi(uint8_t c, CsiParams& params) {
    // The first number is taken here for every case below; the cap keeps the cast to 16 bits from
    // going negative.
    int16_t n = int16_t(params.next().atMost(kLargest));
    int16_t lastRow = int16_t(w.winRows - 1), lastCol = int16_t(w.winCols - 1);
    switch (c) {
      case 'A': w.gotoCell(w.curCol, clampCell(w.curRow - n, lastRow)); break;
      case 'B': w.gotoCell(w.curCol, clampCell(w.curRow + n, lastRow)); break;
      case 'C': w.gotoCell(clampCell(w.curCol + n, lastCol), w.curRow); break;
      case 'D': w.gotoCell(clampCell(w.curCol - n, lastCol), w.curRow); break;
      case 'H':
      case 'F': {
        // Rows count from 1 in the sequence and from 0 here. In a 25-row window 10 gives row 9, 99
        // gives 24, and 0 gives -1, which the clamp raises to 0.
        int16_t row = clampCell(std::min<int32_t>(w.winRows, n) - 1, kLargest);
        if (params.more()) {
          CsiNumber col = params.next();
          // A column left empty after the separator drops the whole move, row included.
          if (!col.given) break;
          w.gotoCell(clampCell(std::min<int32_t>(w.winCols, col.atMost(kLargest)) - 1, kLargest), row);
        } else {
          w.gotoCell(0, row);
        }
        break;
      }
      case 'J':
        if (n == 2) w.clearWindow();
        break;
      case 'm':
        // Numbers apply from left to right, starting with the one already in n: 0;1;33 resets to 7
        // on 0, brightens to 15, then takes colour entry 3 plus 8.
        for (;;) {
          colour(n);
          if (!params.more()) break;
          n = int16_t(params.next().atMost(kLargest));
        }
        break;
      case 'n':
        if (n == 6) w.gotoCell(w.curCol, w.curRow);
        break;
      default: break;
    }
  }

  void colour(int16_t n) {
    if (n == 0) {
      w.textBg = 0;
      w.textFg = 7;
    } else if (n == 1) {
      w.textFg = int16_t(w.textFg | 8);
    } else if (n == 5) {
      w.textBg = int16_t(w.textBg | 8);
    } else if (n >= 30 && n <= 37) {
      // Bit 8 carries over, so an earlier 1 keeps its brightness through a colour change until a
      // 0.
      w.textFg = int16_t(kAnsiColors[n - 30] + (w.textFg & 8));
    } else if (n >= 40 && n <= 47) {
      w.textBg = int16_t(kAnsiColors[n - 40] + (w.textBg & 8));
    }
  }
};

void RipTextWindow::textByte(uint8_t c) {
  showCursor();
  // Tested before the byte is fed, so the byte that opens a sequence clears the flag while those
  // inside it leave it alone.
  if (!ansi.inSequence()) atLineStart = 0;
  AnsiInterpreter interpreter{*this};
  ansi.feed(c, interpreter);
}
