// ANSI sequences in the text window: cursor moves, erasing and colours.
#include <algorithm>

#include "rip/rip_emulator.h"

namespace {

// ANSI colour numbers to screen colours.
constexpr int16_t kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int32_t kLargest = 32767;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the number at text[i], advancing i; 0 when there is none.
int16_t number(const char* text, int16_t len, int16_t& i) {
  int32_t value = 0;
  while (i < len && isDigit(uint8_t(text[i]))) {
    value = std::min<int32_t>(kLargest, value * 10 + (text[i] - '0'));
    ++i;
  }
  return int16_t(value);
}

int16_t clampCell(int32_t value, int16_t last) {
  return int16_t(std::max<int32_t>(0, std::min<int32_t>(last, value)));
}

}  // namespace

void RIPEMULATORCLASS::ansiByte(uint8_t c) {
  if (cmdLen == 1) {
    if (c == '[') {
      cmdBuf[cmdLen++] = char(c);
      return;
    }
    cmdLen = 0;
    hideCursor();
    printGlyph(27);
    putChar(c);
    showCursor();
    return;
  }
  if (cmdLen == 2) {
    if (isDigit(c)) {
      cmdBuf[cmdLen++] = char(c);
      return;
    }
    cmdLen = 0;
    switch (c) {
      case 'A': gotoCell(curCol, clampCell(curRow - 1, int16_t(winRows - 1))); break;
      case 'B': gotoCell(curCol, clampCell(curRow + 1, int16_t(winRows - 1))); break;
      case 'C': gotoCell(clampCell(curCol + 1, int16_t(winCols - 1)), curRow); break;
      case 'D': gotoCell(clampCell(curCol - 1, int16_t(winCols - 1)), curRow); break;
      case 'H':
      case 'F': gotoCell(0, 0); break;
      case 'K':
        hideCursor();
        for (int16_t col = curCol; col < winCols; ++col) drawCell(col, curRow, ' ');
        showCursor();
        break;
      case 's':
        savedCol = curCol;
        savedRow = curRow;
        break;
      case 'u': gotoCell(savedCol, savedRow); break;
      default: break;
    }
    return;
  }
  if (isDigit(c) || c == ';') {
    cmdBuf[cmdLen++] = char(c);
    if (cmdLen == RIP_CMD_SIZE) cmdLen = 0;
    return;
  }
  ansiFinal(c);
  cmdLen = 0;
}

void RIPEMULATORCLASS::ansiFinal(uint8_t c) {
  const char* text = cmdBuf;
  int16_t len = cmdLen;
  int16_t i = 2;
  int16_t n = number(text, len, i);
  int16_t lastRow = int16_t(winRows - 1), lastCol = int16_t(winCols - 1);
  switch (c) {
    case 'A': gotoCell(curCol, clampCell(curRow - n, lastRow)); break;
    case 'B': gotoCell(curCol, clampCell(curRow + n, lastRow)); break;
    case 'C': gotoCell(clampCell(curCol + n, lastCol), curRow); break;
    case 'D': gotoCell(clampCell(curCol - n, lastCol), curRow); break;
    case 'H':
    case 'F': {
      int16_t row = clampCell(std::min<int32_t>(winRows, n) - 1, kLargest);
      if (i < len && text[i] == ';') {
        ++i;
        if (i >= len || !isDigit(uint8_t(text[i]))) break;
        int16_t col = number(text, len, i);
        gotoCell(clampCell(std::min<int32_t>(winCols, col) - 1, kLargest), row);
      } else {
        gotoCell(0, row);
      }
      break;
    }
    case 'J':
      if (n == 2) clearWindow();
      break;
    case 'm':
      for (;;) {
        if (n == 0) {
          textBg = 0;
          textFg = 7;
        } else if (n == 1) {
          textFg = int16_t(textFg | 8);
        } else if (n == 5) {
          textBg = int16_t(textBg | 8);
        } else if (n >= 30 && n <= 37) {
          textFg = int16_t(kAnsiColor[n - 30] + (textFg & 8));
        } else if (n >= 40 && n <= 47) {
          textBg = int16_t(kAnsiColor[n - 40] + (textBg & 8));
        }
        if (i >= len || text[i] != ';') break;
        ++i;
        n = number(text, len, i);
      }
      break;
    case 'n':
      if (n == 6) gotoCell(curCol, curRow);
      break;
    default: break;
  }
}
