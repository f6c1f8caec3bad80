/*
 * Carries the door's output to the emulator and, for a remote caller, to the port as well.
 * outString and outPrintf feed outChar, which splits off newlines because the two sides take their
 * CR and LF in opposite order. Cursor moves travel the same way as ANSI text, while setColor hands
 * its sequence to each side itself. Cursor and colour calls do nothing when session.ansi is 0.
 */
#include <cstdarg>
#include <cstdio>

#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "screen/ansi_colors.h"
#include "screen/screen.h"

namespace {

// The local screen takes CR LF, the caller's terminal LF CR.
[[gnu::noinline]] void outLineFeed() {
  session.emulator->putChar('\r');
  session.emulator->putChar('\n');
  if (!remoteCaller() || !comCarrier()) return;
  comSendChar('\n');
  comSendChar('\r');
}

// Out of line, so that a local caller's byte passes outChar without the
// frame the two port calls need.
[[gnu::noinline]] void outRemote(uint8_t byte) {
  session.emulator->putChar(byte);
  if (comCarrier()) comSendChar(byte);
}

}  // namespace

void outChar(int16_t c) {
  uint8_t byte = uint8_t(c);
  if (byte == '\n') return outLineFeed();
  // A local caller's bytes end at the emulator.
  if (!remoteCaller()) return session.emulator->putChar(byte);
  outRemote(byte);
}

void outString(const char* text) {
  for (; *text; ++text) outChar(uint8_t(*text));
}

int outPrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so n is cut to the 1023 characters
  // really in the buffer.
  if (n < 0) return 0;
  // Anything beyond the work buffer is dropped.
  if (n >= int(sizeof buffer)) n = int(sizeof buffer) - 1;
  for (int i = 0; i < n; ++i) outChar(uint8_t(buffer[i]));
  return n;
}

// The leading 0 resets the terminal, so bold or blink from an earlier colour cannot linger. The
// longest result, with both blink and bold, is 14 characters and the NUL, which fits the 16 bytes.
char* attrToAnsi(uint8_t attribute, char (&buffer)[16]) {
  char* p = buffer;
  *p++ = '\x1b';
  *p++ = '[';
  *p++ = '0';
  if (attribute & 0x80) {
    *p++ = ';';
    *p++ = '5';
  }
  if (attribute & 0x08) {
    *p++ = ';';
    *p++ = '1';
  }
  *p++ = ';';
  *p++ = '3';
  *p++ = char('0' + kAnsiColors[attribute & 7]);
  *p++ = ';';
  *p++ = '4';
  *p++ = char('0' + kAnsiColors[(attribute >> 4) & 7]);
  *p++ = 'm';
  *p = '\0';
  return buffer;
}

void setColor(int16_t fg, int16_t bg) {
  if (!session.ansi) return;
  char sequence[16];
  // Foreground 14 on background 0 packs to 0x0E, whose bit 3 asks for bold; a background of 8 or
  // more would set the blink bit.
  attrToAnsi(uint8_t(fg | (bg << 4)), sequence);
  emuString(sequence);
  if (remoteCaller()) comSendString(sequence);
}

void gotoXY(int16_t column, int16_t row) {
  // The ANSI sequence wants the row first, so the arguments change places.
  if (session.ansi) outPrintf("\x1b[%d;%dH", row, column);
}

void clearScreen() {
  if (session.ansi)
    outPrintf("\x1b[2J");
  else
    outChar(12);
  drawStatusLine();
}

// Only the caller's terminal gets the bell; the local side stays silent.
void outBell() {
  if (remoteCaller()) comSendChar(7);
}

void outLineStart(const char* text) {
  session.emulator->lineStart();
  outString(text);
}

void emuString(const char* text) {
  for (; *text; ++text) session.emulator->putChar(uint8_t(*text));
}

int16_t currentFg() { return textScreen.fgColor; }
int16_t currentBg() { return textScreen.bgColor; }
