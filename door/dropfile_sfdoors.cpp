// SF: SFDOORS.DAT.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"

void readSfdoors() {
  openDropFile("SFDOORS.DAT", "rt");
  setField(session.userName, dropLine(2));
  session.baudRate = int32_t(dropNumber(dropLine(5)));
  session.comPort = int16_t(dropNumber(dropLine(6)));
  session.timeLimit = int16_t(dropNumber(dropLine(7)));
  session.ansi = dropFlag(dropLine(10), "TRUE");
  session.securityLevel = int16_t(dropNumber(dropLine(11)));
  dropSetFlag(session.errorCorrecting, dropLine(21), "TRUE");
  session.nodeNumber = int16_t(dropNumber(dropLine(24)));
  setField(session.alias, session.userName);
  closeDropFile();
}
