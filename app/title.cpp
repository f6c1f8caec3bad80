/*
 * Draws the opening screen piece by piece at fixed positions over the REZADI.ANS picture, then
 * holds it until a key is pressed.
 */
#include "app/app.h"
#include "door/console.h"
#include "door/session.h"

namespace {

void textAt(int16_t column, int16_t row, const char* text) {
  gotoXY(column, row);
  outString(text);
}

}  // namespace

void showTitle() {
  outBell();
  clearScreen();
  showFileMore("REZADI.ANS");

  setColor(15, 0);
  textAt(22, 8, "Roreraz Sysop Paging Service (R)");
  setColor(15, 0);
  textAt(6, 18, "BBS Name : ");
  textAt(9, 19, "Sysop : ");
  textAt(7, 22, "Version : ");
  setColor(14, 0);
  textAt(26, 14, "Compile Date : ");
  textAt(26, 15, "Compile Time : ");
  setColor(11, 0);
  textAt(17, 18, session.bbsName);
  textAt(17, 19, session.sysopName);
  textAt(17, 22, app.versionText);
  setColor(13, 0);
  // The compiler fills in both strings when it compiles this source, so they change only when it
  // is rebuilt.
  textAt(41, 14, __DATE__);
  textAt(41, 15, __TIME__);
  setColor(9, 8);
  textAt(30, 23, app.pressKeyPrompt);
  getKey();
}
