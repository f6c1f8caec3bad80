// TRIBBS: TRIBBS.SYS.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

void readTribbsSys() {
  openDropFile("TRIBBS.SYS", "rt");
  setField(session.userName, dropLine(2));
  session.securityLevel = int16_t(lineNumber(dropLine(4)));
  // Letter case counts: Y gives 1, y gives 0.
  session.ansi = dropFlag(dropLine(6), "Y");
  session.timeLimit = int16_t(lineNumber(dropLine(7)));
  setField(session.phone, dropLine(8));
  session.nodeNumber = int16_t(lineNumber(dropLine(11)));
  session.comPort = int16_t(lineNumber(dropLine(12)));
  session.baudRate = lineNumber(dropLine(13));
  // Only Y changes the flag; other text keeps the value already in the record.
  dropSetFlag(session.errorCorrecting, dropLine(16), "Y");
  // The alias has its own line here, so it is not copied from the user name.
  setField(session.alias, dropLine(19));
  closeDropFile();
}
