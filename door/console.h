// Everything the door shows and reads goes through these.
#pragma once

#include <cstdint>

void outChar(int16_t c);
void outString(const char* text);
int outPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setColor(int16_t fg, int16_t bg);
void gotoXY(int16_t column, int16_t row);
void clearScreen();
void outBell();
void outLineStart(const char* text);
int16_t currentFg();
int16_t currentBg();
// The SGR sequence for a PC attribute; 14 characters at most.
char* attrToAnsi(uint8_t attribute, char (&buffer)[16]);
void emuString(const char* text);

int16_t getKey();
// Ends the door (exit code 0) when a remote caller's carrier is gone.
void endOnLostCarrier();
int16_t minutesOn();
int16_t timeLeft();

void drawStatusLine();
int16_t sysopKey();

void showFileMore(const char* fileName);
