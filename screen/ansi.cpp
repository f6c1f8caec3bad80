// The local ANSI emulator: draws the caller's byte stream on rows 1-23 of
// the text screen.
#include <algorithm>

#include "pc/runtime.h"
#include "screen/emulator.h"
#include "screen/screen.h"

void (*statusLineRedraw)() = nullptr;

namespace {

constexpr uint8_t esc = 27;
constexpr int16_t lastRow = 23, lastColumn = 80;
constexpr uint8_t pcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t pcBackground[8] = {0x00, 0x40, 0x20, 0x60, 0x10, 0x50, 0x30, 0x70};

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

int16_t clamp(int32_t value, int16_t low, int16_t high) {
  return int16_t(std::clamp<int32_t>(value, low, high));
}

void blankTextArea() {
  scrFill(1, 1, lastRow, lastColumn, 32, 7);
  cursorMove(1, 1);
}

// A cursor left on the status line by other code comes back to the bottom
// of the text area, which scrolls to make room.
void pullCursorBack() {
  scrMove(2, 1, lastRow, lastColumn, 1, 1);
  scrFill(lastRow, 1, lastRow, lastColumn, 32, 7);
  scrFill(24, 1, 25, lastColumn, 32, 0x70);
  cursorMove(lastRow, 1);
  if (statusLineRedraw) statusLineRedraw();
}

void moveBy(int32_t rows, int32_t columns) {
  cursorMove(clamp(cursorRow() + rows, 1, lastRow), clamp(cursorCol() + columns, 1, lastColumn));
}

}  // namespace

uint8_t ansiSgr(uint8_t attribute, int16_t p) {
  if (p == 0) return 7;
  if (p == 1) return attribute | 0x08;
  if (p == 5) return attribute | 0x80;
  if (p >= 30 && p <= 37) return uint8_t((attribute & 0xF8) | pcColor[p - 30]);
  if (p >= 40 && p <= 47) return uint8_t((attribute & 0x8F) | pcBackground[p - 40]);
  return attribute;
}

int16_t ansiNumber(const char*& text) {
  uint16_t n = 0;
  while (isDigit(uint8_t(*text))) n = uint16_t(n * 10 + uint16_t(*text++ - '0'));
  return int16_t(n);
}

void TDANSIEMULATORCLASS::putChar(int16_t character) {
  uint8_t c = uint8_t(character);
  if (cursorRow() > lastRow) pullCursorBack();

  if (count == 0) {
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
      case esc:
        sequence[0] = esc;
        count = 1;
        break;
      default:
        scrTty(c);
    }
    return;
  }

  if (count == 1) {
    if (c == '[') {
      sequence[count++] = c;
    } else if (c == esc) {
      scrTty(esc);
    } else {
      scrTty(esc);
      scrTty(c);
      count = 0;
    }
    return;
  }

  if (count == 2) {
    if (isDigit(c)) {
      sequence[count++] = c;
      return;
    }
    finalNoParams(c);
    count = 0;
    return;
  }

  if (isDigit(c) || c == ';') {
    if (count >= int16_t(sizeof sequence)) count = 0;
    else sequence[count++] = c;
    return;
  }
  finalWithParams(c);
  count = 0;
}

void TDANSIEMULATORCLASS::finalNoParams(uint8_t c) {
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
      scrFill(row, cursorCol(), row, lastColumn, 32, 7);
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

void TDANSIEMULATORCLASS::finalWithParams(uint8_t c) {
  // The parameter text runs from after the bracket to the end of the buffer.
  char text[sizeof sequence + 1];
  int16_t length = int16_t(count - 2);
  std::copy(sequence + 2, sequence + count, text);
  text[length] = '\0';
  const char* p = text;
  // Counts are unsigned: a huge one runs to the edge, never backwards.
  int32_t n = uint16_t(ansiNumber(p));

  switch (c) {
    case 'A': moveBy(-n, 0); break;
    case 'B': moveBy(n, 0); break;
    case 'C': moveBy(0, n); break;
    case 'D': moveBy(0, -n); break;
    case 'H':
    case 'F': {
      int32_t column = 1;
      if (*p == ';') {
        ++p;
        if (!isDigit(uint8_t(*p))) return;
        column = uint16_t(ansiNumber(p));
      }
      cursorMove(clamp(n, 1, lastRow), clamp(column, 1, lastColumn));
      break;
    }
    case 'J':
      if (n == 2) blankTextArea();
      break;
    case 'm': {
      for (;;) {
        uint8_t attribute = ansiSgr(uint8_t((currentBgColor << 4) | currentFgColor), int16_t(n));
        currentBgColor = int16_t(attribute >> 4);
        currentFgColor = int16_t(attribute & 15);
        if (*p != ';') break;
        ++p;
        n = uint16_t(ansiNumber(p));
      }
      break;
    }
    case 'n':
      if (n == 6) cursorMove(savedRow, savedColumn);
      break;
    default:
      break;
  }
}
