// The sysop's function keys, read before every other use of a local key.
#include "door/console.h"
#include "door/session.h"
#include "door/sysop.h"
#include "pc/runtime.h"
#include "screen/screen.h"

namespace {

enum : int16_t {
  kKeyAltD = 288,
  kKeyF6 = 320,
  kKeyF7 = 321,
  kKeyF9 = 323,
  kKeyF10 = 324,
  kKeyHome = 327,
};

}  // namespace

SysopState sysop;

// Only the local keyboard comes here: nothing from the caller's line can
// reach the shell or the chat.
int16_t sysopKey() {
  int16_t k = kbdGetKey();
  switch (k) {
    case kKeyAltD:
      dosShell();
      return 0;
    case kKeyF6:
      session.timeLimit = int16_t(session.timeLimit - 5);
      drawStatusLine();
      return 0;
    case kKeyF7:
      session.timeLimit = int16_t(session.timeLimit + 5);
      drawStatusLine();
      return 0;
    case kKeyF9:
      rtExit(0);
    case kKeyF10:
      if (!sysop.inChat) chatMode();
      return 0;
    case kKeyHome:
      sysop.statusPage = !sysop.statusPage;
      drawStatusLine();
      return 0;
    default:
      return k;
  }
}
