// The page: a confirmation, then fifteen rising and falling sweeps.
#include "app/app.h"
#include "app/authorized_users.h"
#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/runtime.h"

namespace {
constexpr int16_t kSweeps = 15;
constexpr unsigned kLowHz = 500, kHighHz = 1000, kStepHz = 50, kToneMs = 50;

// The page takes about twenty seconds without a key wait; a caller who hangs
// up meanwhile ends the door at once, with the speaker silent.
void pageDelay(unsigned ms) {
  for (;;) {
    if (remoteCaller() && !comCarrier()) {
      nosound();
      rtExit(0);
    }
    if (ms == 0) return;
    unsigned step = ms < kToneMs ? ms : kToneMs;
    delay(step);
    ms -= step;
  }
}
}  // namespace

void pageSysop() {
  clearScreen();
  drawFrame();

  gotoXY(20, 5);
  setColor(11, 0);
  outPrintf("You have chosen to page ");
  setColor(10, 0);
  outPrintf("%s.", session.sysopName);
  setColor(11, 0);
  gotoXY(20, 7);
  outPrintf("Would you ");
  setColor(12, 8);
  outPrintf("REALLY ");
  setColor(11, 0);
  outPrintf("like to do that?  (N/y) ");

  int16_t key = getKey();
  setColor(12, 8);
  if (key != 'y' && key != 'Y') {
    outPrintf("No...");
    pageDelay(2000);
    return;
  }
  outPrintf("Yes...");
  pageDelay(2000);

  gotoXY(20, 11);
  setColor(12, 8);
  outPrintf("ATTENTION! ");
  setColor(11, 0);
  outPrintf("%s ", session.sysopName);
  gotoXY(20, 13);
  outPrintf("Press the F10 key to drop to the chat mode.");
  gotoXY(20, 15);
  outPrintf("Paging ");
  setColor(10, 0);
  outPrintf("%s ", session.sysopName);
  pageDelay(500);

  for (int16_t k = 0; k < kSweeps; ++k) {
    for (unsigned hz = kLowHz; hz <= kHighHz; hz += kStepHz) {
      sound(hz);
      pageDelay(kToneMs);
    }
    for (unsigned hz = kHighHz; hz >= kLowHz; hz -= kStepHz) {
      sound(hz);
      pageDelay(kToneMs);
    }
    setColor(15, 0);
    gotoXY(int16_t(39 + 2 * k), 15);
    outChar('.');
    outBell();
  }
  nosound();
  pageDelay(2000);
}
