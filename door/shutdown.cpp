#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/runtime.h"
#include "screen/screen.h"

void shutdownDoor() {
  // A start-up that fails before the emulator exists has nothing to draw on.
  if (session.emulator) {
    if (session.displayMode != kDisplayAnsi) outLineStart("!|*\r\n");
    clearScreen();
    setColor(7, 0);
    session.emulator->shutdown();
  }
  delay(1000);
  comClose();
  scrFill(1, 1, 25, 80, ' ', 7);
  cursorMove(1, 1);
}
