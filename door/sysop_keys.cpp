#include "door/console.h"
#include "door/session.h"
#include "door/sysop.h"
#include "pc/runtime.h"
#include "screen/screen.h"

namespace {

enum : int16_t {
  KEY_ALT_D = 288,
  KEY_F6 = 320,
  KEY_F7 = 321,
  KEY_F9 = 323,
  KEY_F10 = 324,
  KEY_HOME = 327,
};

}  // namespace

// Only the local keyboard comes here: nothing from the caller's line can
// reach the shell or the chat.
int16_t sysopKey() {
  int16_t k = kbdGetKey();
  switch (k) {
    case KEY_ALT_D:
      dosShell();
      return 0;
    case KEY_F6:
      session.timeLimit = int16_t(session.timeLimit - 5);
      drawStatusLine();
      return 0;
    case KEY_F7:
      session.timeLimit = int16_t(session.timeLimit + 5);
      drawStatusLine();
      return 0;
    case KEY_F9:
      rtExit(0);
    case KEY_F10:
      if (!inChat) chatMode();
      return 0;
    case KEY_HOME:
      toggleStatusPage();
      drawStatusLine();
      return 0;
    default:
      return k;
  }
}
