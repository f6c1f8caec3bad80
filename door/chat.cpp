#include "door/chat.h"

#include "door/session.h"
#include "door/sysop.h"
#include "screen/screen.h"

int16_t inChat = 0;

void screenRowText(int16_t row, char (&text)[80]) {
  uint8_t cells[79 * 2];
  scrSave(row, 1, row, 79, cells);
  for (int i = 0; i < 79; ++i) text[i] = char(cells[i * 2]);
  text[79] = '\0';
}

void chatMode() {
  inChat = 1;
  SAVEDSCREEN saved;
  if (session.displayMode == DISPLAY_ANSI) saveScreen(saved);
  if (session.ansi && session.displayMode == DISPLAY_ANSI)
    splitChat(saved);
  else
    lineChat(saved);
}
