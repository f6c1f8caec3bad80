// The table of the RIP commands that the emulator runs, and what the command
// parser's steps do.
#include <cstring>

#include "rip/rip_emulator.h"

// Bytes are ignored until start has finished and again after shutdown. Text and graphics share the
// library's one viewport, so the start of a command line hands it to the graphics and the line end
// gives it back to the text.
void RIPEMULATORCLASS::putChar(int16_t c) {
  if (!started) return;
  uint8_t b = uint8_t(c);
  switch (parser.feed(b, text.atLineStart != 0)) {
    case RipCommandParser::Step::kText:
      text.textByte(b);
      break;
    case RipCommandParser::Step::kBegin:
      text.ansi.drop();
      text.atLineStart = 0;
      // The cursor has to go while the text viewport is still set, because its saved pixels are
      // put back at coordinates relative to that viewport.
      text.hideCursor();
      drawing.useViewport();
      break;
    case RipCommandParser::Step::kHeld:
      break;
    case RipCommandParser::Step::kCommand:
      // A cursor still waiting to be drawn is drawn now, before the handler can change the
      // viewport or the line style it depends on.
      text.settleCursor();
      execute();
      break;
    case RipCommandParser::Step::kLineEnd:
      text.settleCursor();
      execute();
      // The line end closes the command line whatever its last command did, and atLineStart lets a
      // "!" as the very next byte open another.
      parser.leave();
      text.atLineStart = 1;
      // The position has to be read before the text viewport is set, because setting a viewport
      // moves the library's position to its origin.
      drawing.keepPosition();
      text.useViewport();
      break;
  }
}

namespace {

// How the parameter length is tested: kAny leaves it to the handler, kExact wants it equal to
// length, kAtLeast wants that many characters or more.
enum : uint8_t { kAny, kExact, kAtLeast };

struct RipCommand {
  char level1;  // the second character of a level-1 command, 0 for level 0
  char letter;
  uint8_t check;
  int16_t length;
  RIPEMULATORCLASS::Handler run;
};

}  // namespace

// An unknown command or one of the wrong length is dropped silently. Handlers with a kExact row
// therefore read their fixed digits without a check of their own, and a change to what they read
// needs the same change in the table.
void RIPEMULATORCLASS::execute() {
  using R = RIPEMULATORCLASS;
  // Lengths count the characters after the letters: "L" takes four two-digit numbers, hence 8. The
  // first row that matches decides, so a level and letter pair belongs here once.
  static const RipCommand commands[] = {
      {0, '#', kAny, 0, &R::cmdEndScene},
      {0, '*', kAny, 0, &R::cmdResetWindows},
      {0, '=', kExact, 8, &R::cmdLineStyle},
      {0, '>', kAny, 0, &R::cmdEraseEol},
      {0, '@', kAtLeast, 4, &R::cmdTextAt},
      {0, 'A', kExact, 10, &R::cmdArc},
      {0, 'B', kExact, 8, &R::cmdBar},
      {0, 'C', kExact, 6, &R::cmdCircle},
      {0, 'E', kAny, 0, &R::cmdEraseView},
      {0, 'F', kExact, 6, &R::cmdFloodFill},
      {0, 'H', kAny, 0, &R::cmdHome},
      {0, 'I', kExact, 10, &R::cmdPieSlice},
      {0, 'L', kExact, 8, &R::cmdLine},
      {0, 'O', kExact, 12, &R::cmdOvalArc},
      {0, 'P', kAny, 0, &R::cmdPolygon},
      {0, 'Q', kExact, 32, &R::cmdPalette},
      {0, 'R', kExact, 8, &R::cmdRectangle},
      {0, 'S', kExact, 4, &R::cmdFillStyle},
      {0, 'T', kAny, 0, &R::cmdText},
      {0, 'V', kExact, 12, &R::cmdOvalArc},
      {0, 'W', kExact, 2, &R::cmdWriteMode},
      {0, 'X', kExact, 4, &R::cmdPixel},
      {0, 'Y', kExact, 8, &R::cmdTextStyle},
      {0, 'Z', kExact, 18, &R::cmdBezier},
      {0, 'a', kExact, 4, &R::cmdOnePalette},
      {0, 'c', kExact, 2, &R::cmdColor},
      {0, 'e', kAny, 0, &R::cmdEraseWindow},
      {0, 'g', kExact, 4, &R::cmdGotoXY},
      {0, 'i', kExact, 12, &R::cmdOvalPieSlice},
      {0, 'm', kExact, 4, &R::cmdMove},
      {0, 'o', kExact, 8, &R::cmdFilledOval},
      {0, 'p', kAny, 0, &R::cmdFilledPolygon},
      {0, 's', kExact, 18, &R::cmdFillPattern},
      {0, 'v', kExact, 8, &R::cmdViewport},
      {0, 'w', kExact, 10, &R::cmdTextWindow},
      {'1', 'B', kExact, 36, &R::cmdButtonStyle},
      {'1', 'C', kExact, 9, &R::cmdGetImage},
      {'1', 'E', kAny, 0, &R::cmdEndTextBlock},
      {'1', 'G', kExact, 12, &R::cmdCopyRows},
      {'1', 'I', kAtLeast, 10, &R::cmdLoadIcon},
      {'1', 'K', kAny, 0, &R::cmdKillRegions},
      {'1', 'M', kAtLeast, 17, &R::cmdMouseRegion},
      {'1', 'P', kExact, 7, &R::cmdPutImage},
      {'1', 'R', kAtLeast, 9, &R::cmdScene},
      {'1', 'T', kExact, 10, &R::cmdBeginTextBlock},
      {'1', 'U', kAtLeast, 12, &R::cmdButton},
      {'1', 'W', kAtLeast, 2, &R::cmdWriteIcon},
      {'1', 't', kAtLeast, 1, &R::cmdTextBlockLine},
  };

  // The handlers may feed bytes back through putChar, which gathers the
  // next command.
  char command[kRipCommandSize];
  int16_t len = parser.take(command);
  text.ansi.drop();
  if (len == 0) return;

  char level1 = 0, letter = command[0];
  int16_t skip = 1;
  // "1K" gives level1 '1', letter 'K' and no parameters. For a lone "1", command[1] is the
  // terminator, so reading it ahead of the length test stays inside the string.
  if (letter == '1') {
    level1 = '1';
    letter = command[1];
    skip = 2;
    if (len < 2) return;
  }
  const char* p = command + skip;
  // "c0F" has len 3 and so plen 2, as its row demands, and cmdColor gets 15.
  int16_t plen = int16_t(len - skip);
  for (const RipCommand& cmd : commands) {
    if (cmd.level1 != level1 || cmd.letter != letter) continue;
    if (cmd.check == kExact && plen != cmd.length) return;
    if (cmd.check == kAtLeast && plen < cmd.length) return;
    (this->*cmd.run)(p, plen);
    // A scene file the handler played may have ended mid-command.
    parser.forget();
    text.ansi.drop();
    return;
  }
}
