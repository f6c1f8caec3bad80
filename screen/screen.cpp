// Text screen primitives: video memory and the cursor written directly; the
// mode, the cursor's shape and the keyboard through the BIOS.
#include "screen/screen.h"

#include <cstring>

#include "pc/dos.h"

TextScreen textScreen;

namespace {

constexpr uint16_t kCgaStatus = 0x3DA, kCgaModeControl = 0x3D8;
constexpr uint8_t kCgaBlanked = 0x25;
constexpr int kRowBytes = 160;

uint16_t videoSegment = 0xB800;
int16_t directWrite = 1;
int16_t savedStart = -1;
int16_t savedEnd = -1;

uint8_t* video = MK_FP(videoSegment, 0);

uint8_t* cellAt(int16_t row, int16_t column) { return video + (row - 1) * kRowBytes + (column - 1) * 2; }

int16_t videoMode() {
  REGS r{};
  r.h.ah = 0x0F;
  int86(0x10, &r, &r);
  return r.h.al;
}

// On a CGA, block copies blank the display for their length instead of
// waiting for a retrace per cell.
void blockBegin() {
  if (directWrite) return;
  while (!(inportb(kCgaStatus) & 0x08)) {
  }
  outportb(kCgaModeControl, kCgaBlanked);
}

void blockEnd() {
  if (!directWrite) outportb(kCgaModeControl, peekb(0x40, 0x65));
}

// A single cell is written inside one horizontal retrace.
[[gnu::noinline]] int16_t writeCellInRetrace(uint8_t* at, int16_t character, int16_t attribute, bool keepAttribute) {
  disable();
  while (inportb(kCgaStatus) & 0x01) {
  }
  while (!(inportb(kCgaStatus) & 0x01)) {
  }
  at[0] = uint8_t(character);
  if (!keepAttribute) at[1] = uint8_t(attribute);
  enable();
  return character;
}

// Both return the character, as the teletype does.
int16_t writeCell(uint8_t* at, int16_t character, int16_t attribute, bool keepAttribute) {
  if (!directWrite) [[unlikely]]
    return writeCellInRetrace(at, character, attribute, keepAttribute);
  at[0] = uint8_t(character);
  if (!keepAttribute) at[1] = uint8_t(attribute);
  return character;
}

// The text area is full: its rows move up one and the last comes up blank.
[[gnu::noinline]] void scrollTextArea() {
  scrMove(2, 1, 23, 80, 1, 1);
  scrFill(23, 1, 23, 80, 32, 7);
}

int16_t ttyAttribute() { return int16_t((textScreen.bgColor << 4) | textScreen.fgColor); }

// A character written in column 80 takes the cursor to the next line.
[[gnu::noinline]] int16_t wrapAfter(int16_t row, int16_t character) {
  scrPutCell(row, 80, character, ttyAttribute());
  scrTty(13);
  scrTty(10);
  return character;
}

void readShape() {
  if (savedStart != -1 || savedEnd != -1) return;
  REGS r{};
  r.h.ah = 0x03;
  r.h.bh = 0;
  int86(0x10, &r, &r);
  savedStart = r.h.ch;
  savedEnd = r.h.cl;
}

void setShape(uint8_t start, uint8_t end) {
  REGS r{};
  r.h.ah = 0x01;
  r.h.ch = start;
  r.h.cl = end;
  int86(0x10, &r, &r);
}

}  // namespace

void scrInit() {
  int16_t mode = videoMode();
  if (mode != 2 && mode != 3 && mode != 7) {
    REGS r{};
    r.h.ah = 0x00;
    r.h.al = 3;
    int86(0x10, &r, &r);
  }
  REGS r{};
  r.h.ah = 0x05;
  r.h.al = 0;
  int86(0x10, &r, &r);

  r = REGS{};
  r.h.ah = 0x12;
  r.h.bl = 0x10;
  int86(0x10, &r, &r);
  if (r.h.bl == 0x10) {
    if (videoMode() == 7) videoSegment = 0xB000;
    else directWrite = 0;
  }
  video = MK_FP(videoSegment, 0);
}

void scrFill(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t character, int16_t attribute) {
  blockBegin();
  uint8_t ch = uint8_t(character), attr = uint8_t(attribute);
  for (int16_t row = top; row <= bottom; ++row) {
    uint8_t* at = cellAt(row, left);
    for (int16_t column = left; column <= right; ++column, at += 2) {
      at[0] = ch;
      at[1] = attr;
    }
  }
  blockEnd();
}

void scrPutCell(int16_t row, int16_t column, int16_t character, int16_t attribute) {
  writeCell(cellAt(row, column), character, attribute, false);
}

void scrSave(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t* buffer) {
  blockBegin();
  size_t width = size_t(right - left + 1) * 2;
  for (int16_t row = top; row <= bottom; ++row, buffer += width) std::memcpy(buffer, cellAt(row, left), width);
  blockEnd();
}

void scrRestore(int16_t top, int16_t left, int16_t bottom, int16_t right, const uint8_t* buffer) {
  blockBegin();
  size_t width = size_t(right - left + 1) * 2;
  for (int16_t row = top; row <= bottom; ++row, buffer += width) std::memcpy(cellAt(row, left), buffer, width);
  blockEnd();
}

void scrMove(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t destRow, int16_t destColumn) {
  blockBegin();
  size_t width = size_t(right - left + 1) * 2;
  int16_t rows = int16_t(bottom - top + 1);
  // Whole rows lie end to end in video memory: one move, as a scroll is.
  if (width == kRowBytes) {
    std::memmove(cellAt(destRow, destColumn), cellAt(top, left), width * size_t(rows));
    blockEnd();
    return;
  }
  // Moving towards higher addresses, the last rows go first so that no
  // source row is overwritten before it has been copied.
  if (cellAt(destRow, destColumn) > cellAt(top, left)) {
    for (int16_t i = int16_t(rows - 1); i >= 0; --i)
      std::memmove(cellAt(int16_t(destRow + i), destColumn), cellAt(int16_t(top + i), left), width);
  } else {
    for (int16_t i = 0; i < rows; ++i)
      std::memmove(cellAt(int16_t(destRow + i), destColumn), cellAt(int16_t(top + i), left), width);
  }
  blockEnd();
}

void scrPutString(int16_t row, int16_t column, const char* text) {
  for (uint8_t* at = cellAt(row, column); *text; ++text, at += 2) writeCell(at, uint8_t(*text), 0, true);
}

int16_t scrTty(int16_t character) {
  int16_t row = cursorRow(), column = cursorCol();
  switch (character) {
    case 8:
      if (column > 1) cursorMove(row, int16_t(column - 1));
      else if (row > 1) cursorMove(int16_t(row - 1), 80);
      break;
    case 10:
      if (row == 23) {
        scrollTextArea();
      } else {
        cursorMove(int16_t(row + 1), column);
      }
      break;
    case 13:
      cursorMove(row, 1);
      break;
    default:
      if (column == 80) return wrapAfter(row, character);
      cursorMove(row, int16_t(column + 1));
      return writeCell(cellAt(row, column), character, ttyAttribute(), false);
  }
  return character;
}

int16_t kbdHit() {
  REGS r{};
  r.h.ah = 0x01;
  int86(0x16, &r, &r);
  return (r.x.flags & 0x40) ? 0 : 1;
}

int16_t kbdGetKey() {
  while (!kbdHit()) {
  }
  REGS r{};
  r.h.ah = 0x00;
  int86(0x16, &r, &r);
  return r.h.al ? int16_t(r.h.al) : int16_t(256 + r.h.ah);
}

void cursorOff() {
  readShape();
  setShape(0x20, 0x00);
}

void cursorOn() {
  readShape();
  setShape(uint8_t(savedStart), uint8_t(savedEnd));
}
