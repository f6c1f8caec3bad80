// The local text screen in video memory, the hardware cursor and the BIOS
// keyboard. Positions are 1-based, row first.
#pragma once

#include <cstdint>

#include "pc/dos.h"

// The screen's shared state: the teletype colours, changed by the ANSI
// emulator's SGR; the status line's redraw, which belongs to the door (set
// at start-up) and is called by the emulator when the cursor has strayed
// below the text area; and a far pointer to the BIOS's page-0 cursor word
// (0040:0050 column, 0040:0051 row, both from 0), which the adapter's
// cursor follows. Every character moves the cursor, so it is kept there
// directly.
struct TextScreen {
  int16_t fgColor = 7;
  int16_t bgColor = 0;
  void (*statusLineRedraw)() = nullptr;
  uint8_t* cursor = MK_FP(0x40, 0x50);
};
extern TextScreen textScreen;

void scrInit();
void scrFill(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t character, int16_t attribute);
void scrPutCell(int16_t row, int16_t column, int16_t character, int16_t attribute);
void scrSave(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t* buffer);
void scrRestore(int16_t top, int16_t left, int16_t bottom, int16_t right, const uint8_t* buffer);
void scrMove(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t destRow, int16_t destColumn);
void scrPutString(int16_t row, int16_t column, const char* text);
int16_t scrTty(int16_t character);

int16_t kbdHit();
int16_t kbdGetKey();

void cursorOff();
void cursorOn();

inline void cursorMove(int16_t row, int16_t column) {
  uint8_t* cursor = textScreen.cursor;
  cursor[0] = uint8_t(column - 1);
  cursor[1] = uint8_t(row - 1);
}
inline int16_t cursorRow() { return int16_t(textScreen.cursor[1] + 1); }
inline int16_t cursorCol() { return int16_t(textScreen.cursor[0] + 1); }
