// The no-office-hours screen, shown after the check and again from the menu.
#include "app/app.h"
#include "app/office_hours.h"
#include "door/console.h"
#include "door/session.h"

// Returns after a key press, so the door goes on; unlike the screens for a malformed hours file,
// this one does not end it.
void showNoOfficeHours() {
  clearScreen();
  drawFrame();

  gotoXY(15, 5);
  setColor(10, 0);
  outPrintf("I'm Sorry ");
  setColor(12, 8);
  outPrintf("%s ", session.firstName);
  setColor(10, 0);
  outPrintf("but, the Sysop... ");
  setColor(15, 0);
  outPrintf("%s ", session.sysopName);

  gotoXY(15, 7);
  setColor(10, 0);
  outPrintf("does not have ");
  setColor(14, 0);
  outPrintf("OFFICE HOURS ");
  setColor(10, 0);
  outPrintf("at the present time.");

  gotoXY(15, 9);
  // No colour is set for this row: it keeps the 10 on 0 left by the row above.
  outPrintf("The following is a list of the ");
  setColor(14, 0);
  outPrintf("AVAILABLE PAGING HOURS...");

  gotoXY(15, 11);
  setColor(13, 0);
  outPrintf("Office opens at: ");
  setColor(15, 8);
  // The time is shown as the text read from the file, not rebuilt from numbers, so a leading zero
  // as in 07:00 stays.
  outPrintf("%s", openTime);

  gotoXY(15, 13);
  setColor(13, 0);
  outPrintf("Office closes at: ");
  setColor(15, 8);
  outPrintf("%s", closeTime);

  setColor(10, 0);
  gotoXY(15, 16);
  outPrintf("Thank you for your interest in wanting to chat with me.");
  gotoXY(15, 17);
  outPrintf("Just leave me a message as I will be happy to answer any");
  gotoXY(15, 18);
  outPrintf("questions that you have for me.");

  setColor(7, 8);
  gotoXY(30, 22);
  outPrintf("%s", pressKeyPrompt);
  getKey();
}
