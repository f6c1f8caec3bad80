/*
 * Thanks the caller by door name, names the BBS being returned to, holds that screen four seconds
 * and ends the program.
 */
#include "app/app.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/runtime.h"

void showClosing() {
  clearScreen();
  setColor(10, 0);
  gotoXY(10, 11);
  outString("Thank You For Using ");
  setColor(12, 0);
  outString(session.doorName);
  setColor(10, 0);
  gotoXY(10, 13);
  outString("Now Returning To: ");
  setColor(11, 8);
  outString(session.bbsName);
  delay(4000);
  rtExit(0);
}
