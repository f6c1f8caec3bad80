/*
 * Runs chat as one running text that both sides type into. lineChat reads each key with getKey,
 * handles Backspace, Enter and space in commonKey and gives the rest to lineChatWrap, which
 * carries a word over at the right margin. Esc leaves the loop, and in ANSI display mode the saved
 * screen is then typed again.
 */
#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "door/sysop.h"
#include "pc/runtime.h"
#include "screen/screen.h"

namespace {

// Keys both sides share; false for any other key.
bool commonKey(int16_t k) {
  switch (k) {
    case 8:
      outString("\b \b");
      return true;
    case 13:
      outPrintf("\n\n");
      return true;
    case ' ':
      outChar(' ');
      return true;
    default:
      return false;
  }
}

// Resends the copy's characters up to the cell under the noted cursor, which
// leaves both cursors where the chat began.
void retypeScreen(const SavedScreen& saved) {
  clearScreen();
  for (int row = 1; row <= 23; ++row) {
    int lastColumn = row == 23 ? 78 : 80;
    for (int column = 1; column <= lastColumn; ++column) {
      outChar(saved.cells[((row - 1) * 80 + (column - 1)) * 2]);
      // The cell under the cursor has just been sent, so the cursor stands one past it; the
      // backspace sequence steps back and blanks that cell.
      if (row == saved.row && column == saved.column) {
        outString("\b \b");
        return;
      }
    }
  }
}

}  // namespace

void lineChatWrap(int16_t key) {
  if (cursorCol() != 80) {
    outChar(key);
    return;
  }
  char text[80];
  screenRowText(cursorRow(), text);
  int space = 0;
  // With the last space in column 74, five characters (75-79) are erased and typed again on the
  // next row, and the key lands in column 6. With no space the key simply goes into column 80.
  for (int column = 79; column >= 2 && !space; --column)
    if (text[column - 1] == ' ') space = column;
  if (space) {
    for (int i = 0; i < 79 - space; ++i) outString("\b \b");
    outPrintf(" \n");
    for (int column = space + 1; column <= 79; ++column) outChar(uint8_t(text[column - 1]));
  }
  outChar(key);
}

void lineChat(const SavedScreen& saved) {
  outPrintf("\nChat mode entered..........\n");
  for (;;) {
    endOnLostCarrier();
    int16_t k = getKey();
    if (k == 27) break;
    if (k != 0 && !commonKey(k)) lineChatWrap(k);
    if (remoteCaller() && comCharReady()) {
      k = getKey();
      if (!commonKey(k)) lineChatWrap(k);
    }
  }
  // sysopKey starts a chat only while this is 0.
  sysop.inChat = 0;
  outPrintf("\nChat mode ended..........\n");
  delay(1000);
  if (session.displayMode == kDisplayAnsi) retypeScreen(saved);
}
