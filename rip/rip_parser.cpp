// The byte parser that separates RIP command lines from text, and the table of
// the RIP commands that the emulator runs.
#include <cstring>

#include "rip/rip_emulator.h"

// Each digit multiplies the value so far by 36: "HR" is 17 * 36 + 27 = 639, the last screen
// column. Exactly n characters are read with no look at the terminator, so the caller must know
// they are there; execute's length checks see to that for commands of a fixed length.
int32_t decodeBase36(const char* text, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    uint8_t c = uint8_t(text[i]);
    int digit;
    if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z')
      digit = c - 'a' + 10;
    else
      digit = c - '0';
    // Unsigned, so that a long number, or a character that is no digit, wraps instead of
    // overflowing a signed value.
    value = value * 36 + uint32_t(digit);
  }
  return int32_t(value);
}

// Text goes to textByte until a "!" at a line start sets ripMode; then bytes collect in cmdBuf
// until "|" or a line feed hands them to execute. In "!|c0F|L00000A0A" with a line feed, the first
// "|" finds an empty buffer and runs nothing, the second runs "c0F", and the line feed runs the
// "L".
void RIPEMULATORCLASS::putChar(int16_t c) {
  if (!started) return;
  uint8_t b = uint8_t(c);
  if (!ripMode) {
    if (b == '!' && atLineStart) {
      cmdLen = 0;
      cmdOverflow = 0;
      ansi.drop();
      escapePending = 0;
      atLineStart = 0;
      ripMode = 1;
      hideCursor();
      useGraphicsViewport();
      return;
    }
    textByte(b);
    return;
  }
  // After a backslash the next byte loses its special meaning and is stored, so "\|" puts a "|" in
  // the command. A backslash before a line feed joins two lines; a carriage return between them is
  // skipped with the escape still pending.
  if (escapePending) {
    if (b == '\r') return;
    escapePending = 0;
    if (b == '\n') return;
  } else if (b == '\\') {
    escapePending = 1;
    return;
  } else if (b == '|') {
    execute();
    return;
  } else if (b == '\r') {
    return;
  } else if (b == '\n') {
    // The line feed also ends the line's last command, which needs no closing "|"; atLineStart
    // then lets the next line open with "!" again.
    execute();
    ripMode = 0;
    atLineStart = 1;
    keepGraphicsPosition();
    useTextViewport();
    return;
  }
  // One byte stays free for the terminator; a longer command is dropped whole.
  if (cmdLen < RIP_CMD_SIZE - 1)
    cmdBuf[cmdLen++] = char(b);
  else
    cmdOverflow = 1;
}

namespace {

// ANY leaves the length to the handler; the other two let handlers read their fixed offsets
// without checks of their own.
enum : uint8_t { ANY, EXACT, AT_LEAST };

struct RIPCOMMAND {
  char level1;  // the second character of a level-1 command, 0 for level 0
  char letter;
  uint8_t check;
  // Counts the parameters only: "L" with 8 is nine bytes in cmdBuf.
  int16_t length;
  RIPEMULATORCLASS::Handler run;
};

}  // namespace

void RIPEMULATORCLASS::execute() {
  using R = RIPEMULATORCLASS;
  static const RIPCOMMAND commands[] = {
      {0, '#', ANY, 0, &R::cmdEndScene},
      {0, '*', ANY, 0, &R::cmdResetWindows},
      {0, '=', EXACT, 8, &R::cmdLineStyle},
      {0, '>', ANY, 0, &R::cmdEraseEol},
      {0, '@', AT_LEAST, 4, &R::cmdTextAt},
      {0, 'A', EXACT, 10, &R::cmdArc},
      {0, 'B', EXACT, 8, &R::cmdBar},
      {0, 'C', EXACT, 6, &R::cmdCircle},
      {0, 'E', ANY, 0, &R::cmdEraseView},
      {0, 'F', EXACT, 6, &R::cmdFloodFill},
      {0, 'H', ANY, 0, &R::cmdHome},
      {0, 'I', EXACT, 10, &R::cmdPieSlice},
      {0, 'L', EXACT, 8, &R::cmdLine},
      {0, 'O', EXACT, 12, &R::cmdOvalArc},
      {0, 'P', ANY, 0, &R::cmdPolygon},
      {0, 'Q', EXACT, 32, &R::cmdPalette},
      {0, 'R', EXACT, 8, &R::cmdRectangle},
      {0, 'S', EXACT, 4, &R::cmdFillStyle},
      {0, 'T', ANY, 0, &R::cmdText},
      {0, 'V', EXACT, 12, &R::cmdOvalArc},
      {0, 'W', EXACT, 2, &R::cmdWriteMode},
      {0, 'X', EXACT, 4, &R::cmdPixel},
      {0, 'Y', EXACT, 8, &R::cmdTextStyle},
      {0, 'Z', EXACT, 18, &R::cmdBezier},
      {0, 'a', EXACT, 4, &R::cmdOnePalette},
      {0, 'c', EXACT, 2, &R::cmdColor},
      {0, 'e', ANY, 0, &R::cmdEraseWindow},
      {0, 'g', EXACT, 4, &R::cmdGotoXY},
      {0, 'i', EXACT, 12, &R::cmdOvalPieSlice},
      {0, 'm', EXACT, 4, &R::cmdMove},
      {0, 'o', EXACT, 8, &R::cmdFilledOval},
      {0, 'p', ANY, 0, &R::cmdFilledPolygon},
      {0, 's', EXACT, 18, &R::cmdFillPattern},
      {0, 'v', EXACT, 8, &R::cmdViewport},
      {0, 'w', EXACT, 10, &R::cmdTextWindow},
      {'1', 'B', EXACT, 36, &R::cmdButtonStyle},
      {'1', 'C', EXACT, 9, &R::cmdGetImage},
      {'1', 'E', ANY, 0, &R::cmdEndTextBlock},
      {'1', 'G', EXACT, 12, &R::cmdCopyRows},
      {'1', 'I', AT_LEAST, 10, &R::cmdLoadIcon},
      {'1', 'K', ANY, 0, &R::cmdKillRegions},
      {'1', 'M', AT_LEAST, 17, &R::cmdMouseRegion},
      {'1', 'P', EXACT, 7, &R::cmdPutImage},
      {'1', 'R', AT_LEAST, 9, &R::cmdScene},
      {'1', 'T', EXACT, 10, &R::cmdBeginTextBlock},
      {'1', 'U', AT_LEAST, 12, &R::cmdButton},
      {'1', 'W', AT_LEAST, 2, &R::cmdWriteIcon},
      {'1', 't', AT_LEAST, 1, &R::cmdTextBlockLine},
  };

  // Taken and reset before a handler runs, since a scene played by that handler fills the same
  // buffer from its start.
  int16_t len = cmdLen;
  bool overflow = cmdOverflow != 0;
  cmdLen = 0;
  cmdOverflow = 0;
  ansi.drop();
  if (len == 0 || overflow) return;
  cmdBuf[len] = '\0';
  // The handlers may feed bytes back through putChar, which reuses cmdBuf.
  char command[RIP_CMD_SIZE];
  std::memcpy(command, cmdBuf, size_t(len) + 1);

  char level1 = 0, letter = command[0];
  int16_t skip = 1;
  if (letter == '1') {
    level1 = '1';
    letter = command[1];
    skip = 2;
    if (len < 2) return;
  }
  const char* p = command + skip;
  int16_t plen = int16_t(len - skip);
  for (const RIPCOMMAND& cmd : commands) {
    if (cmd.level1 != level1 || cmd.letter != letter) continue;
    // A command of the wrong length is dropped without a trace, and the next one starts with an
    // empty buffer.
    if (cmd.check == EXACT && plen != cmd.length) return;
    if (cmd.check == AT_LEAST && plen < cmd.length) return;
    (this->*cmd.run)(p, plen);
    // A scene file the handler played may have ended mid-command.
    cmdLen = 0;
    ansi.drop();
    return;
  }
}
