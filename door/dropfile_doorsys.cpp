// GAP: DOOR.SYS.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

void readDoorSys() {
  openDropFile("DOOR.SYS", "rt");
  session.comPort = int16_t(dropNumberAt4(dropLine(1)));
  int32_t baud = lineNumber(dropLine(2));
  // COM0 is how a BBS writes a local call, whatever rate line 2 names.
  session.baudRate = session.comPort == 0 ? 0 : baud;
  session.nodeNumber = int16_t(lineNumber(dropLine(4)));
  setField(session.userName, dropLine(10));
  setField(session.location, dropLine(11));
  setField(session.phone, dropLine(12));
  session.securityLevel = int16_t(lineNumber(dropLine(15)));
  session.timeLimit = int16_t(lineNumber(dropLine(19)));
  session.ansi = dropFlag(dropLine(20), "GR");
  setField(session.alias, dropLine(36));
  closeDropFile();
}
