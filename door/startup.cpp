// The session record and the start-up that fills it.
#include <cstring>

#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "door/startup.h"
#include "pc/dosfile.h"
#include "pc/runtime.h"
#include "rip/rip_emulator.h"
#include "screen/emulator.h"
#include "screen/multitasker.h"
#include "screen/screen.h"

SESSIONDATA session;
StartupState startup;

namespace {

void createEmulator() {
  // The redraw hook is set before start() runs.
  statusLineRedraw = drawStatusLine;
  if (session.displayMode == kDisplayFullrip)
    session.emulator = std::make_unique<RIPEMULATORCLASS>();
  else
    session.emulator = std::make_unique<TDANSIEMULATORCLASS>();
  session.emulator->start();
}

}  // namespace

void setField(char (&field)[81], const char* text) {
  // At most 80 characters are counted, which leaves the last byte for the NUL; a text of 100
  // characters keeps its first 80.
  size_t n = strnlen(text, sizeof field - 1);
  std::memmove(field, text, n);
  field[n] = '\0';
}

void cutFirstName() {
  setField(session.firstName, session.userName);
  for (char* c = session.firstName; *c; ++c) {
    if (*c == ' ') {
      *c = '\0';
      break;
    }
  }
}

void startDoor(int argc, char** argv) {
  startup.argc = argc;
  startup.argv = argv;
  mtDetect();
  scrInit();
  // Must run before the port is set up: the port number, speeds and display mode used below are
  // read from the session record.
  readConfig();
  cutFirstName();
  comSettings = {session.comPort, session.irq, session.useFossil, session.baudRate};
  comOpen(session.comPort);
  comSetLine(session.lockedBaud != 0 ? session.lockedBaud : session.baudRate, 8, 0, 1);
  // Registered only now, so a fatal exit inside readConfig happens before shutdownDoor is on the
  // list.
  rtAtExit(shutdownDoor);

  DOSTIME now;
  dosGetTime(&now);
  // The start time must be set before the first drawStatusLine, which works out the minutes used
  // from it.
  session.startHour = now.hour;
  session.startMinute = now.minute;
  session.startSecond = now.second;

  scrFill(1, 1, 25, 80, ' ', 7);
  cursorMove(1, 1);
  drawStatusLine();

  // The fallback to ANSI has to come before createEmulator, which picks the emulator class by
  // displayMode. A local caller is not tested and keeps the configured mode.
  if (session.displayMode != kDisplayAnsi && remoteCaller() && !detectRip())
    session.displayMode = kDisplayAnsi;
  createEmulator();
  if (session.displayMode != kDisplayAnsi) comSendString("!|*\r\n");
}
