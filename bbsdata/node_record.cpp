// NODE.DAT: its path, and the default record of a new node, which takes the
// next node number from SYSDAT1.DAT.
#include <cstring>

#include "bbsdata/bbs_data.h"
#include "bbsdata/record_text.h"

namespace {

// One locked read-modify-write of SYSDAT1.DAT, so that nodes set up at the
// same moment never get the same number. A chosen number raises the count to
// it, so that the nodes numbered after it come after it. 0 when it failed, or
// when every number up to 65535 is given out.
uint16_t takeNodeNumber(uint16_t chosen) {
  if (!dataFiles.sysdat1.open()) return 0;
  dataFiles.sysdat1.checkCount(1);
  sharedFiles.keepLock = 1;
  if (!dataFiles.sysdat1.read(1)) {
    sharedFiles.keepLock = 0;
    dataFiles.sysdat1.close();
    return 0;
  }
  uint16_t number = chosen;
  uint16_t nodeCount = dataFiles.sysdat1.data.nodeCount;
  if (chosen == 0) number = nodeCount == 0xFFFF ? 0 : uint16_t(nodeCount + 1);
  if (number == 0) {
    dataFiles.sysdat1.release(1);
    dataFiles.sysdat1.close();
    return 0;
  }
  if (number > dataFiles.sysdat1.data.nodeCount) dataFiles.sysdat1.data.nodeCount = number;
  clearSysdat1Reserved(dataFiles.sysdat1.data);
  // The write also gives up the lock the read kept.
  int written = dataFiles.sysdat1.write(1);
  sharedFiles.keepLock = 0;
  dataFiles.sysdat1.close();
  return written ? number : 0;
}

// Run once the disk has taken the new NODE.DAT, so that a node that cannot be
// created takes no number: the number asked for (0 for the next) becomes the
// node's own.
bool takeNumber(DATAFILE<NODEDATA>& node) {
  node.data.nodeId = takeNodeNumber(node.data.nodeId);
  return node.data.nodeId != 0;
}

}  // namespace

int NODE_DAT::open() { return openIn(sharedFiles.nodeDir, "NODE.DAT"); }

int NODE_DAT::createDefaults(uint16_t number) {
  char file[81];
  if (pathExists(joinPath(file, sharedFiles.nodeDir, "NODE.DAT"))) return 1;
  std::memset(&data, 0, sizeof data);
  setText(data.modemInit, "ATS0=0Q0E0M0V1H0S2=43X1^M");
  setText(data.arqText, "ARQ");
  setText(data.resetCommand, "ATZ^M");
  setText(data.answerCommand, "ATA^M");
  setText(data.hangUpCommand, "ATH0^M");
  setText(data.offHookCommand, "ATH1^M");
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
  clearBits(data.nodeFlags, kNodeFlagsReservedFrom, int16_t(sizeof data.nodeFlags));
  std::memset(data.reserved, 0, sizeof data.reserved);
  // A SYSDAT1.DAT that cannot hand out a number is reported before anything
  // is written here.
  if (!dataFiles.sysdat1.open()) return -1;
  dataFiles.sysdat1.checkCount(1);
  dataFiles.sysdat1.close();
  return createHolding(file, takeNumber);
}
