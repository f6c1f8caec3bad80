/*
 * Draws the two status rows, 24 and 25, straight onto the local screen instead of through outChar,
 * so they are not sent to the caller. drawStatusLine notes the cursor, wipes both rows, draws the
 * page chosen by sysop.statusPage and puts the cursor back where the session's output goes on.
 */
#include <cstdio>
#include <cstring>

#include "door/console.h"
#include "door/session.h"
#include "door/sysop.h"
#include "screen/screen.h"

namespace {

void callerPage() {
  char text[40];
  int16_t minutes = minutesOn();
  scrPutString(24, 2, session.userName);
  // Centres the name on column 40: ten characters start in column 35.
  scrPutString(24, int16_t(40 - int(std::strlen(session.doorName)) / 2), session.doorName);
  std::snprintf(text, sizeof text, "Time On  : %3d", minutes);
  scrPutString(24, 66, text);
  std::snprintf(text, sizeof text, "Security Level: %d", session.securityLevel);
  scrPutString(25, 2, text);
  scrPutString(25, 33, "[HOME] For Help");
  if (remoteCaller())
    std::snprintf(text, sizeof text, "(%ld%s)", long(session.baudRate), session.useFossil ? "F" : "");
  else
    std::snprintf(text, sizeof text, "(LOCAL)");
  scrPutString(25, int16_t(55 - int(std::strlen(text)) / 2), text);
  // Uses the same minutes as Time On, so the two figures add up to the limit.
  std::snprintf(text, sizeof text, "Time Left: %3d", session.timeLimit - minutes);
  scrPutString(25, 66, text);
}

void helpPage() {
  scrPutString(24, 2, "[F6] Take 5 Minutes");
  scrPutString(24, 30, "[ALT]+[D] Drop To DOS");
  scrPutString(24, 65, "[F9] Quit Door");
  scrPutString(25, 2, "[F7] Give 5 Minutes");
  scrPutString(25, 30, "[F10] Chat Mode");
}

}  // namespace

void drawStatusLine() {
  cursorOff();
  int16_t row = cursorRow();
  int16_t column = cursorCol();
  scrFill(24, 1, 25, 80, ' ', 0x70);
  if (sysop.statusPage == 0)
    callerPage();
  else
    helpPage();
  cursorMove(row, column);
  cursorOn();
}
