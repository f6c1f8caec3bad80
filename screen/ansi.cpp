// The local ANSI emulator: draws the caller's byte stream on rows 1-23 of
// the text screen.
#include <algorithm>

#include "pc/runtime.h"
#include "screen/ansi_colors.h"
#include "screen/emulator.h"
#include "screen/screen.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr int16_t kLastRow = 23, kLastColumn = 80;

int16_t clamp(int32_t value, int16_t low, int16_t high) {
  return int16_t(std::clamp<int32_t>(value, low, high));
}

void blankTextArea() {
  scrFill(1, 1, kLastRow, kLastColumn, 32, 7);
  cursorMove(1, 1);
}

void moveBy(int32_t rows, int32_t columns) {
  cursorMove(clamp(cursorRow() + rows, 1, kLastRow), clamp(cursorCol() + columns, 1, kLastColumn));
}

}  // namespace

uint8_t ansiSgr(uint8_t attribute, int16_t p) {
  if (p == 0) return 7;
  if (p == 1) return attribute | 0x08;
  if (p == 5) return attribute | 0x80;
  if (p >= 30 && p <= 37) return uint8_t((attribute & 0xF8) | kAnsiColors[p - 30]);
  if (p >= 40 && p <= 47) return uint8_t((attribute & 0x8F) | kAnsiColors[p - 40] << 4);
  return attribute;
}

// Text is nearly every byte of a screen; the rest stays out of line so that
// putChar stays small.
inline void TDANSIEMULATORCLASS::text(uint8_t c) { scrTty(c); }

[[gnu::noinline]] void TDANSIEMULATORCLASS::control(uint8_t c) {
  switch (c) {
    case 7:
      conPutc(7);
      break;
    case 8:
    case 127:
      scrTty(8);
      break;
    case 9:
      do scrTty(32);
      while (cursorCol() % 8 != 1);
      break;
    case 12:
      blankTextArea();
      break;
    default:
      scrTty(c);
  }
}

// The ESC is shown as a glyph, and so is the byte after it, unless that is
// another ESC, which begins a sequence of its own.
[[gnu::noinline]] void TDANSIEMULATORCLASS::escape(uint8_t c) {
  scrTty(kEsc);
  if (c == kEsc) sequence.feed(c, *this);
  else scrTty(c);
}

[[gnu::noinline]] void TDANSIEMULATORCLASS::csi(uint8_t c) {
  switch (c) {
    case 'A': moveBy(-1, 0); break;
    case 'B': moveBy(1, 0); break;
    case 'C': moveBy(0, 1); break;
    case 'D': moveBy(0, -1); break;
    case 'H':
    case 'F':
      cursorMove(1, 1);
      break;
    case 'K': {
      int16_t row = cursorRow();
      scrFill(row, cursorCol(), row, kLastColumn, 32, 7);
      break;
    }
    case 's':
      savedRow = cursorRow();
      savedColumn = cursorCol();
      break;
    case 'u':
      cursorMove(savedRow, savedColumn);
      break;
    default:
      break;  // dropped, not drawn
  }
}

[[gnu::noinline]] void TDANSIEMULATORCLASS::csi(uint8_t c, CsiParams& params) {
  // Counts are unsigned: a huge one runs to the edge, never backwards.
  int32_t n = params.next().low;
  switch (c) {
    case 'A': moveBy(-n, 0); break;
    case 'B': moveBy(n, 0); break;
    case 'C': moveBy(0, n); break;
    case 'D': moveBy(0, -n); break;
    case 'H':
    case 'F': {
      int32_t column = 1;
      if (params.more()) {
        CsiNumber second = params.next();
        if (!second.given) return;
        column = second.low;
      }
      cursorMove(clamp(n, 1, kLastRow), clamp(column, 1, kLastColumn));
      break;
    }
    case 'J':
      if (n == 2) blankTextArea();
      break;
    case 'm': {
      uint8_t attribute = uint8_t((textScreen.bgColor << 4) | textScreen.fgColor);
      for (;;) {
        attribute = ansiSgr(attribute, int16_t(n));
        if (!params.more()) break;
        n = params.next().low;
      }
      textScreen.bgColor = int16_t(attribute >> 4);
      textScreen.fgColor = int16_t(attribute & 15);
      break;
    }
    case 'n':
      if (n == 6) cursorMove(savedRow, savedColumn);
      break;
    default:
      break;
  }
}

void TDANSIEMULATORCLASS::putChar(int16_t character) {
  if (cursorRow() > kLastRow) [[unlikely]] return pullCursorBack(uint8_t(character));
  sequence.feed(uint8_t(character), *this);
}

// A cursor left on the status line by other code comes back to the bottom
// of the text area, which scrolls to make room, before the byte is taken.
[[gnu::noinline]] void TDANSIEMULATORCLASS::pullCursorBack(uint8_t c) {
  scrMove(2, 1, kLastRow, kLastColumn, 1, 1);
  scrFill(kLastRow, 1, kLastRow, kLastColumn, 32, 7);
  scrFill(24, 1, 25, kLastColumn, 32, 0x70);
  cursorMove(kLastRow, 1);
  if (textScreen.statusLineRedraw) textScreen.statusLineRedraw();
  sequence.feed(c, *this);
}
