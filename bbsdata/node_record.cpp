// NODE.DAT: its path, and the default record of a new node, which takes the
// next node number from SYSDAT1.DAT.
#include <cstring>

#include "bbsdata/bbs_data.h"
#include "bbsdata/record_text.h"

namespace {

// One locked read-modify-write of SYSDAT1.DAT, so that nodes set up at the
// same moment never get the same number. 0 when it failed.
uint16_t nextNodeNumber() {
  if (!sysdat1.open()) return 0;
  sysdat1.checkCount(1);
  keepLock = 1;
  if (!sysdat1.read(1)) {
    keepLock = 0;
    sysdat1.close();
    return 0;
  }
  ++sysdat1.data.nodeCount;
  clearSysdat1Reserved(sysdat1.data);
  int written = sysdat1.write(1);
  keepLock = 0;
  sysdat1.close();
  return written ? sysdat1.data.nodeCount : 0;
}

}  // namespace

int NODE_DAT::open() { return openIn(nodeDir, "NODE.DAT"); }

int NODE_DAT::createDefaults() {
  char file[81];
  if (pathExists(joinPath(file, nodeDir, "NODE.DAT"))) return 1;
  std::memset(&data, 0, sizeof data);
  setText(data.modemInit, "ATS0=0Q0E0M0V1H0S2=43X1^M");
  setText(data.arqText, "ARQ");
  setText(data.resetCommand, "ATZ^M");
  setText(data.answerCommand, "ATA^M");
  setText(data.hangUpCommand, "ATH0^M");
  setText(data.offHookCommand, "ATH1^M");
  uint16_t number = nextNodeNumber();
  if (number == 0) return -1;
  data.nodeId = number;
  data.nodeValue1 = 1;
  data.nodeValue2 = 5;
  data.nodeValue3 = 1;
  data.nodeValue4 = 0;
  data.nodeValue5 = 3;
  data.nodeValue6 = 0;
  data.nodeValue8 = 2400;
  setText(data.nodeDate, "01/01/90");
  setNodeFlag(data, 5, true);
  open();
  clearBits(data.nodeFlags, kNodeFlagsReservedFrom, int16_t(sizeof data.nodeFlags));
  std::memset(data.reserved, 0, sizeof data.reserved);
  return writeFirstRecord(*this);
}
