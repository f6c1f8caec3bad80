// ANSI sequences in the text window: cursor moves, erasing and colours.
#include <algorithm>

#include "rip/rip_text_window.h"
#include "screen/ansi_colors.h"

namespace {

constexpr uint16_t kLargest = 32767;

int16_t clampCell(int32_t value, int16_t last) {
  return int16_t(std::max<int32_t>(0, std::min<int32_t>(last, value)));
}

}  // namespace

struct RipTextWindow::AnsiInterpreter {
  RipTextWindow& e;

  void text(uint8_t c) { e.printGlyph(c); }
  void control(uint8_t c) { e.controlByte(c); }

  // A lone ESC is drawn as its glyph, and the byte after it goes through
  // the emulator afresh.
  void escape(uint8_t c) {
    e.hideCursor();
    e.printGlyph(27);
    e.owner.putChar(c);
    e.showCursor();
  }

  void csi(uint8_t c) {
    int16_t lastRow = int16_t(e.winRows - 1), lastCol = int16_t(e.winCols - 1);
    switch (c) {
      case 'A': e.gotoCell(e.curCol, clampCell(e.curRow - 1, lastRow)); break;
      case 'B': e.gotoCell(e.curCol, clampCell(e.curRow + 1, lastRow)); break;
      case 'C': e.gotoCell(clampCell(e.curCol + 1, lastCol), e.curRow); break;
      case 'D': e.gotoCell(clampCell(e.curCol - 1, lastCol), e.curRow); break;
      case 'H':
      case 'F': e.gotoCell(0, 0); break;
      case 'K':
        e.hideCursor();
        for (int16_t col = e.curCol; col < e.winCols; ++col) e.drawCell(col, e.curRow, ' ');
        e.showCursor();
        break;
      case 's':
        e.savedCol = e.curCol;
        e.savedRow = e.curRow;
        break;
      case 'u': e.gotoCell(e.savedCol, e.savedRow); break;
      default: break;
    }
  }

  // Numbers past 32767 count as 32767.
  void csi(uint8_t c, CsiParams& params) {
    int16_t n = int16_t(params.next().atMost(kLargest));
    int16_t lastRow = int16_t(e.winRows - 1), lastCol = int16_t(e.winCols - 1);
    switch (c) {
      case 'A': e.gotoCell(e.curCol, clampCell(e.curRow - n, lastRow)); break;
      case 'B': e.gotoCell(e.curCol, clampCell(e.curRow + n, lastRow)); break;
      case 'C': e.gotoCell(clampCell(e.curCol + n, lastCol), e.curRow); break;
      case 'D': e.gotoCell(clampCell(e.curCol - n, lastCol), e.curRow); break;
      case 'H':
      case 'F': {
        int16_t row = clampCell(std::min<int32_t>(e.winRows, n) - 1, kLargest);
        if (params.more()) {
          CsiNumber col = params.next();
          if (!col.given) break;
          e.gotoCell(clampCell(std::min<int32_t>(e.winCols, col.atMost(kLargest)) - 1, kLargest), row);
        } else {
          e.gotoCell(0, row);
        }
        break;
      }
      case 'J':
        if (n == 2) e.clearWindow();
        break;
      case 'm':
        for (;;) {
          colour(n);
          if (!params.more()) break;
          n = int16_t(params.next().atMost(kLargest));
        }
        break;
      case 'n':
        if (n == 6) e.gotoCell(e.curCol, e.curRow);
        break;
      default: break;
    }
  }

  void colour(int16_t n) {
    if (n == 0) {
      e.textBg = 0;
      e.textFg = 7;
    } else if (n == 1) {
      e.textFg = int16_t(e.textFg | 8);
    } else if (n == 5) {
      e.textBg = int16_t(e.textBg | 8);
    } else if (n >= 30 && n <= 37) {
      e.textFg = int16_t(kAnsiColors[n - 30] + (e.textFg & 8));
    } else if (n >= 40 && n <= 47) {
      e.textBg = int16_t(kAnsiColors[n - 40] + (e.textBg & 8));
    }
  }
};

void RipTextWindow::textByte(uint8_t c) {
  showCursor();
  if (!ansi.inSequence()) atLineStart = 0;
  AnsiInterpreter interpreter{*this};
  ansi.feed(c, interpreter);
}
