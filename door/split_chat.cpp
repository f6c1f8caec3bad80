/*
 * Runs a chat on a divided screen: the sysop types in rows 1-10, the caller in rows 12-21, and row
 * 11 is the frame between them. splitChat tells the sides apart by where a key is waiting, and
 * each ChatSide remembers its own colour and cursor, since both share one real cursor. A full row
 * goes through wrapWord and newLine, a full half through chatScrollWindow. The sysop's Esc ends
 * the chat and brings the saved screen back.
 */
#include <cstring>

#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "door/sysop.h"
#include "screen/multitasker.h"
#include "screen/screen.h"

namespace {

struct ChatSide {
  int16_t color;
  int16_t leaveRow;    // the first row past the half
  int16_t restartRow;  // where typing goes on after a scroll
  int16_t column, row;
};

enum : int16_t { kSysopColor = 15, kCallerColor = 11 };

void drawChatFrame() {
  outChar(12);
  gotoXY(1, 11);
  setColor(14, 0);
  for (int i = 0; i < 80; ++i) outChar(205);
  gotoXY(33, 11);
  outChar('[');
  setColor(10, 0);
  outString(" Chat Mode ");
  setColor(14, 0);
  outChar(']');
  gotoXY(1, 1);
  setColor(15, 0);
}

void newLine(ChatSide& side) {
  side.column = 1;
  // The sysop's row goes from 10 to 11, which is leaveRow: the half scrolls and typing goes on in
  // row 5, just under the four rows kept.
  if (++side.row == side.leaveRow) {
    chatScrollWindow(side.color);
    side.row = side.restartRow;
  }
  gotoXY(side.column, side.row);
}

void wrapWord(ChatSide& side, int16_t key) {
  char text[80];
  screenRowText(side.row, text);
  // This must come before newLine: it reads the old row's text and erases the carried word while
  // the cursor is still at that row's end.
  const char* carried = chatWrapWord(text, key);
  newLine(side);
  gotoXY(1, side.row);
  outString(carried);
  side.column = int16_t(std::strlen(carried) + 1);
}

}  // namespace

void chatScrollWindow(int16_t color) {
  int16_t firstRow = color == kSysopColor ? 1 : 12;
  uint8_t kept[4 * 80 * 2];
  // Keeps the last four rows of the half, 7-10 or 18-21. Retyped from firstRow they fill 1-4 or
  // 12-15, so restartRow must stay at firstRow + 4.
  scrSave(int16_t(firstRow + 6), 1, int16_t(firstRow + 9), 80, kept);
  gotoXY(1, firstRow);
  for (int i = 0; i < 10; ++i) outString("\x1b[K\n");
  gotoXY(1, firstRow);
  setColor(color, 0);
  // Every second byte is an attribute and is skipped; the kept text comes back in the side's
  // single colour.
  for (int i = 0; i < 4 * 80; ++i) outChar(kept[i * 2]);
}

const char* chatWrapWord(const char (&text)[80], int16_t key) {
  // Static because the caller uses the returned pointer; the next call overwrites the text.
  static char carried[82];
  carried[0] = '\0';
  if (key == ' ') return carried;
  int space = 0;
  for (int column = 79; column >= 1 && !space; --column)
    if (text[column - 1] == ' ') space = column;
  size_t n = 0;
  if (space) {
    // From column 80 with the last space in 74, six steps erase 79 back to 74, the space included.
    // Columns 75-79 and the key are carried, so typing resumes in column 7.
    for (int i = 0; i < 80 - space; ++i) outString("\b \b");
    for (int column = space + 1; column <= 79; ++column) carried[n++] = text[column - 1];
  } else {
    outPrintf("\n");
  }
  carried[n++] = char(key);
  carried[n] = '\0';
  return carried;
}

void splitChat(const SavedScreen& saved) {
  ChatSide sysopSide{kSysopColor, 11, 5, 1, 1};
  ChatSide callerSide{kCallerColor, 22, 16, 1, 12};
  const ChatSide* colorSide = nullptr;
  drawChatFrame();

  for (;;) {
    // The loop waits here, not in getKey: a caller who hangs up is noticed
    // on every pass.
    endOnLostCarrier();
    ChatSide* side;
    int16_t k;
    if (kbdHit()) {
      k = getKey();
      // 0 means a sysop function used the key; 12 would clear the whole screen, frame included.
      if (k == 12 || k == 0) continue;
      side = &sysopSide;
    } else if (remoteCaller() && comCharReady()) {
      k = getKey();
      if (k == 12) continue;
      side = &callerSide;
    } else {
      // Nothing from either side: let the machine run something else.
      mtRelease();
      continue;
    }

    // Colour and cursor are sent only when the turn passes to the other side.
    if (colorSide != side) {
      setColor(side->color, 0);
      gotoXY(side->column, side->row);
      colorSide = side;
    }
    if (k == 27 && side == &sysopSide) break;
    if (k == 13 || (k == ' ' && side->column == 79)) {
      newLine(*side);
    } else if (k == 8) {
      if (side->column > 1) {
        outString("\b \b");
        --side->column;
      }
    } else if (side->column < 80) {
      outChar(k);
      ++side->column;
    } else {
      wrapWord(*side, k);
    }
  }

  sysop.inChat = 0;
  setColor(saved.fg, saved.bg);
  clearScreen();
  repaintScreen(saved);
  returnToSaved(saved);
}
