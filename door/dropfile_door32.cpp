// DOOR32: DOOR32.SYS, the drop file current BBS packages write.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

namespace {

// A telnet connection has no line speed, and 0 would make the caller a
// local session that is sent nothing.
constexpr int32_t kSpeedWithoutRate = 38400;

}  // namespace

void readDoor32Sys() {
  openDropFile("DOOR32.SYS", "rt");
  // 0 is a local session; serial (1), telnet (2) and any other line the
  // BBS hands over are the caller on COM1.
  bool remote = lineNumber(dropLine(1)) != 0;
  // Line 2 is the BBS's handle of the caller. It is not used: the machine
  // takes a descriptor only from its own command line (--com1=fd:N).
  int32_t speed = lineNumber(dropLine(3));
  session.comPort = remote ? 1 : 0;
  session.baudRate = !remote ? 0 : speed > 0 ? speed : kSpeedWithoutRate;
  setField(session.userName, dropLine(6));
  setField(session.alias, dropLine(7));
  session.securityLevel = int16_t(lineNumber(dropLine(8)));
  session.timeLimit = int16_t(lineNumber(dropLine(9)));
  // 1 ANSI, 2 Avatar, 3 RIP and 4 Max Graphics terminals all take ANSI;
  // 0 (ASCII) and any emulation the door does not know get plain text.
  int32_t emulation = lineNumber(dropLine(10));
  session.ansi = emulation >= 1 && emulation <= 4 ? 1 : 0;
  session.nodeNumber = int16_t(lineNumber(dropLine(11)));
  closeDropFile();
}
