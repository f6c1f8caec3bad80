// Interrupt 33h: 0 reset, 1 show pointer, 2 hide pointer, 3 position and
// buttons. Events come from the console at each position query.
#include "pc/mouse.h"

#include <algorithm>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr int kWidth = 640, kHeight = 350;

struct Mouse {
  bool present = false;
  int pointer = -1;  // shown when 0, as the driver's counter
  int x = kWidth / 2, y = kHeight / 2;
  unsigned buttons = 0;
};

Mouse& mouse() {
  static Mouse m;
  return m;
}

// Moves up to the next change of the buttons and no further: a press and
// its release that arrive between two polls are then seen one poll each, so
// a quick click is not lost to a program that looks at the button state.
void takeEvents() {
  Mouse& m = mouse();
  Console* c = console();
  if (!c) return;
  MouseEvent e;
  unsigned before = m.buttons;
  while (m.buttons == before && c->readMouse(e)) {
    m.x = std::clamp(e.x, 0, kWidth - 1);
    m.y = std::clamp(e.y, 0, kHeight - 1);
    m.buttons = e.buttons & 7;
  }
}

bool service(REGS& regs, SREGS&) {
  Mouse& m = mouse();
  MouseEvent discarded;
  switch (regs.x.ax) {
    case 0:
      if (!m.present) {
        regs.x.ax = 0;
        return true;
      }
      while (console() && console()->readMouse(discarded)) {}  // what came before the reset is gone
      m = Mouse{true};
      regs.x.ax = 0xFFFF;
      regs.x.bx = 3;
      return true;
    case 1:
      if (m.pointer < 0) ++m.pointer;
      return true;
    case 2:
      --m.pointer;
      return true;
    case 3:
      if (m.present) takeEvents();
      regs.x.bx = uint16_t(m.buttons);
      regs.x.cx = uint16_t(m.x);
      regs.x.dx = uint16_t(m.y);
      return true;
    default:
      return false;
  }
}

}  // namespace

void setMousePresent(bool present) { mouse().present = present; }
bool mousePointerShown() { return mouse().present && mouse().pointer >= 0; }

void bootMouse() {
  installService(0x33, service);
  atPowerOff([] { mouse() = Mouse(); });
}

}  // namespace pc
