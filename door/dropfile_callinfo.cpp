// WC: CALLINFO.BBS.
#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

namespace {

// Line 2 holds a speed code, not a rate; 5 is a local call.
void takeSpeedCode(int32_t code) {
  // Indexed by the code: 1 gives 300, and 5 gives 0, the rate that marks a local caller. A code
  // outside 0-5 leaves baudRate unchanged.
  static const int32_t kRates[] = {2400, 300, 1200, 9600, 19200, 0};
  if (code >= 0 && code < int32_t(sizeof kRates / sizeof kRates[0])) session.baudRate = kRates[code];
}

}  // namespace

// dropLine only moves forward, so fields are taken in rising line order.
void readCallinfo() {
  openDropFile("CALLINFO.BBS", "rt");
  setField(session.userName, dropLine(1));
  takeSpeedCode(lineNumber(dropLine(2)));
  setField(session.location, dropLine(3));
  session.securityLevel = int16_t(lineNumber(dropLine(4)));
  session.timeLimit = int16_t(lineNumber(dropLine(5)));
  session.ansi = dropFlag(dropLine(6), "COLOR");
  setField(session.phone, dropLine(17));
  session.comPort = int16_t(dropNumberAt4(dropLine(29)));
  dropSetFlag(session.errorCorrecting, dropLine(33), "MNP/ARQ Connection");
  session.nodeNumber = int16_t(lineNumber(dropLine(35)));
  // No alias is read from this file, so the user name serves as both.
  setField(session.alias, session.userName);
  closeDropFile();
}
