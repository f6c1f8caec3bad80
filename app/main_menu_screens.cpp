// The screens of the main menu's choices: the list of authorized users in
// two columns (fillers and markers included), and the two refusals, a caller
// not on the list and a key not on the menu.
#include "app/app.h"
#include "app/authorized_users.h"
#include "door/console.h"
#include "door/session.h"

void showUserList() {
  drawFrame();
  setColor(15, 0);
  gotoXY(7, 5);
  outPrintf("<--------- User Name(s) -------->   <-------- User Name(s) --------->");
  for (int16_t r = 0; r <= authorizedUsers.userCount / 2; ++r) {
    int16_t left = int16_t(2 * r), right = int16_t(2 * r + 1);
    gotoXY(8, int16_t(6 + r));
    setColor(10, 0);
    outPrintf("%s", authorizedUsers.userList[left]);
    // With 40 names the last row would reach one slot past the table.
    if (right >= kUserSlots) break;
    gotoXY(44, int16_t(6 + r));
    setColor(11, 0);
    outPrintf("%s", authorizedUsers.userList[right]);
  }
}

void showNotAuthorized() {
  clearScreen();
  outBell();
  drawFrame();

  gotoXY(15, 5);
  setColor(15, 0);
  outPrintf("I am sorry ");
  setColor(12, 8);
  outPrintf("%s", session.firstName);
  setColor(15, 0);
  outPrintf(" but ");
  setColor(12, 8);
  outPrintf("%s", session.sysopName);

  setColor(15, 0);
  gotoXY(15, 7);
  outPrintf("does not have you on the list of ");
  setColor(10, 0);
  outPrintf("AUTHORIZED USERS!  ");

  gotoXY(15, 9);
  setColor(15, 0);
  outPrintf("Please select option number 1. from the ");
  gotoXY(15, 11);
  setColor(14, 0);
  outPrintf("MAIN MENU ");
  setColor(15, 0);
  outPrintf("to view the list of ");
  setColor(13, 0);
  outPrintf("AUTHORIZED USERS.");

  setColor(15, 0);
  gotoXY(15, 13);
  outPrintf("If there is a mistake then just leave me a message");
  gotoXY(15, 15);
  outPrintf("and I will look into to it for you A.S.A.P!");
  gotoXY(15, 17);
  outPrintf("Thank you for your interest in wanting to chat with me.");

  setColor(7, 8);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
}

void showInvalidSelection() {
  clearScreen();
  beepTimes(4, 850, 250);
  gotoXY(10, 10);
  setColor(15, 0);
  outPrintf("%s ", session.firstName);
  setColor(12, 0);
  outPrintf("You have made an INVALID SELECTION!");
  gotoXY(10, 12);
  outPrintf("Please check the MAIN MENU for the correct option(s)");
  setColor(7, 0);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
}
