// SF: SFDOORS.DAT.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

// Lines must be asked for in rising order, because dropLine cannot go back.
void readSfdoors() {
  openDropFile("SFDOORS.DAT", "rt");
  setField(session.userName, dropLine(2));
  session.baudRate = lineNumber(dropLine(5));
  session.comPort = int16_t(lineNumber(dropLine(6)));
  session.timeLimit = int16_t(lineNumber(dropLine(7)));
  session.ansi = dropFlag(dropLine(10), "TRUE");
  session.securityLevel = int16_t(lineNumber(dropLine(11)));
  // Unlike ansi above, which becomes 0 on any other text, this flag then keeps its earlier value.
  dropSetFlag(session.errorCorrecting, dropLine(21), "TRUE");
  session.nodeNumber = int16_t(lineNumber(dropLine(24)));
  setField(session.alias, session.userName);
  closeDropFile();
}
