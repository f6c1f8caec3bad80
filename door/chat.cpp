// F10: the split-screen chat for an ANSI caller in text mode, else the line chat.
#include "door/sysop.h"

#include "door/session.h"
#include "screen/screen.h"

void screenRowText(int16_t row, char (&text)[80]) {
  uint8_t cells[79 * 2];
  scrSave(row, 1, row, 79, cells);
  for (int i = 0; i < 79; ++i) text[i] = char(cells[i * 2]);
  text[79] = '\0';
}

void chatMode() {
  sysop.inChat = 1;
  SavedScreen saved;
  if (session.displayMode == kDisplayAnsi) saveScreen(saved);
  if (session.ansi && session.displayMode == kDisplayAnsi)
    splitChat(saved);
  else
    lineChat(saved);
}
