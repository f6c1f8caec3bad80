// RBBS: DORINFO1.DEF.
#include <cstdio>

#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

void readDorinfo() {
  openDropFile("DORINFO1.DEF", "rt");
  session.comPort = int16_t(dropNumberAt4(dropLine(4)));
  session.baudRate = lineNumber(dropLine(5));
  setField(session.userName, dropLine(7));
  // First and last name come on two lines.
  char name[81 + 1 + 81];
  // Built in a separate buffer because userName is itself an input here. Two names of 80
  // characters, the space and the terminator need 162 bytes, which fit.
  std::snprintf(name, sizeof name, "%s %.80s", session.userName, dropLine(8));
  setField(session.userName, name);
  setField(session.location, dropLine(9));
  session.ansi = dropFlag(dropLine(10), "1");
  session.securityLevel = int16_t(lineNumber(dropLine(11)));
  session.timeLimit = int16_t(lineNumber(dropLine(12)));
  // Must follow the joining above, or the alias would hold the first name only.
  setField(session.alias, session.userName);
  closeDropFile();
}
