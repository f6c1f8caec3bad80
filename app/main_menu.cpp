// The main menu: view the list, page the sysop, or quit.
#include <cstring>

#include "app/app.h"
#include "app/authorized_users.h"
#include "app/office_hours.h"
#include "app/page_bell.h"
#include "door/console.h"
#include "door/session.h"

namespace {

void drawMenu(const char* bellState) {
  clearScreen();
  drawFrame();

  setColor(11, 0);
  gotoXY(25, 4);
  outPrintf("Roreraz Sysop Paging Door (R)");
  // Starting half the name's length left of column 40 centres it: a 20-character name begins at
  // column 30.
  gotoXY(int16_t(40 - std::strlen(session.bbsName) / 2), 6);
  outPrintf("%s", session.bbsName);

  setColor(14, 0);
  gotoXY(36, 10);
  outPrintf("MAIN MENU!");

  gotoXY(22, 12);
  setColor(15, 1);
  outPrintf("Page Bell Status For Node # ");
  setColor(12, 1);
  outPrintf("%d ", nodeIdShown());
  setColor(15, 1);
  outPrintf("is ");
  setColor(12, 1);
  outPrintf("%s ", bellState);
  setColor(15, 1);
  outPrintf("! ");

  setColor(10, 0);
  gotoXY(25, 15);
  outPrintf("1. ");
  gotoXY(25, 17);
  outPrintf("2. ");
  gotoXY(25, 19);
  outPrintf("3. ");

  setColor(15, 0);
  gotoXY(28, 15);
  outPrintf("View Authorized Users");
  gotoXY(28, 17);
  outPrintf("Page ");
  setColor(10, 0);
  outPrintf("%s ", session.sysopName);
  // Both conditions must hold. A page bell that is on clears notAuthorized for an unlisted caller,
  // but it does not override the office hours.
  if (officeHours.available == 1 && authorizedUsers.notAuthorized == 0) {
    setColor(12, 8);
    outPrintf("Available!");
  } else {
    setColor(9, 8);
    outPrintf("Not Available!");
  }

  setColor(15, 0);
  gotoXY(28, 19);
  outPrintf("Quit To: ");
  setColor(13, 0);
  outPrintf("%s", session.bbsName);

  gotoXY(25, 21);
  setColor(11, 0);
  outPrintf("Selection ");
  setColor(15, 0);
  outPrintf("[%c%c%c 1,2,3 %c%c%c]", 0xC4, 0xC4, 0x1A, 0x1B, 0xC4, 0xC4);
}

// Only a-z are folded; digits and other key codes pass through unchanged.
int16_t upperKey() {
  int16_t key = getKey();
  return key >= 'a' && key <= 'z' ? int16_t(key - 'a' + 'A') : key;
}

}  // namespace

// Loops until choice 3 ends the door. The bell text is picked once, because the bell was checked
// before the menu started and is not read again here.
void mainMenu() {
  const char* bellState = bellCheck.pageBellOn == 1 ? "On" : "Off";
  for (;;) {
    drawMenu(bellState);
    switch (upperKey()) {
      case '1':
        clearScreen();
        outBell();
        showUserList();
        setColor(7, 8);
        gotoXY(30, 22);
        outPrintf("%s", app.pressKeyPrompt);
        getKey();
        break;
      case '2':
        clearScreen();
        // Hours are tested before the list, so an unlisted caller outside office hours sees the
        // hours screen, not the refusal.
        if (officeHours.outOfHours == 1 || officeHours.available == 0)
          showNoOfficeHours();
        else if (authorizedUsers.notAuthorized != 0)
          showNotAuthorized();
        else
          pageSysop();
        break;
      case '3':
        clearScreen();
        outBell();
        // Does not return, so control cannot run on into the default case.
        showClosing();
      default:
        showInvalidSelection();
        break;
    }
  }
}
