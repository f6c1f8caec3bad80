// The local text screen in video memory, the hardware cursor and the BIOS
// keyboard. Positions are 1-based, row first.
#pragma once

#include <cstdint>

// The screen's shared state: the teletype colours, changed by the ANSI
// emulator's SGR, and the status line's redraw, which belongs to the door
// (set at start-up) and is called by the emulator when the cursor has
// strayed below the text area.
struct TextScreen {
  int16_t fgColor = 7;
  int16_t bgColor = 0;
  void (*statusLineRedraw)() = nullptr;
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
void cursorMove(int16_t row, int16_t column);
int16_t cursorRow();
int16_t cursorCol();
