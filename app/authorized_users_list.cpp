// The list of authorized users in two columns, fillers and markers included.
#include "app/app.h"
#include "app/authorized_users.h"
#include "door/console.h"

void showUserList() {
  drawFrame();
  setColor(15, 0);
  gotoXY(7, 5);
  outPrintf("<--------- User Name(s) -------->   <-------- User Name(s) --------->");
  for (int16_t r = 0; r <= userCount / 2; ++r) {
    int16_t left = int16_t(2 * r), right = int16_t(2 * r + 1);
    gotoXY(8, int16_t(6 + r));
    setColor(10, 0);
    outPrintf("%s", userList[left]);
    // With 40 names the last row would reach one slot past the table.
    if (right >= userSlots) break;
    gotoXY(44, int16_t(6 + r));
    setColor(11, 0);
    outPrintf("%s", userList[right]);
  }
}
