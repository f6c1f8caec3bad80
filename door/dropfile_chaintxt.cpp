// WWIV: CHAIN.TXT.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

void readChainTxt() {
  openDropFile("CHAIN.TXT", "rt");
  setField(session.alias, dropLine(2));
  setField(session.userName, dropLine(3));
  session.securityLevel = int16_t(lineNumber(dropLine(11)));
  session.ansi = dropFlag(dropLine(14), "1");
  // Seconds left; more than a 16-bit count holds is taken as the most it
  // holds rather than wrapped into a negative time.
  int32_t seconds = lineNumber(dropLine(16));
  session.timeLimit = int16_t((seconds > 32767 ? 32767 : int16_t(seconds)) / 60);
  session.baudRate = lineNumber(dropLine(20));
  session.comPort = int16_t(lineNumber(dropLine(21)));
  closeDropFile();
}
