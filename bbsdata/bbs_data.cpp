// The shared instances and the layer's start-up.
#include "bbsdata/bbs_data.h"

#include "pc/runtime.h"

DataFiles dataFiles;

namespace {

// Registered by openBbsData to run at exit. DATAFILE::close returns at once for a file that is not
// open, so the list need not follow which ones were used.
void closeBbsData() {
  dataFiles.sysdat1.close();
  dataFiles.sysdat2.close();
  dataFiles.nodeDat.close();
  dataFiles.usersDat.close();
  dataFiles.usersIdx.close();
  dataFiles.aliasIdx.close();
  dataFiles.usersSpm.close();
  dataFiles.usersSpf.close();
  dataFiles.mconfDat.close();
  dataFiles.networkDat.close();
  dataFiles.msgHdr.close();
  dataFiles.fareaDat.close();
  dataFiles.doorsTmp.close();
  dataFiles.whosonDat.close();
  dataFiles.eventsDat.close();
}

}  // namespace

// SHARE is looked for first because the reads below take locks only when shareLoaded is set.
void openBbsData() {
  detectShare();
  dataFiles.sysdat1.open();
  dataFiles.sysdat1.checkCount(1);
  // The record stays in sysdat1.data after the close.
  dataFiles.sysdat1.read(1);
  dataFiles.sysdat1.close();
  dataFiles.mconfDat.open();
  // Counted before the close, since count() gives 0 for a closed file.
  dataFiles.confCount = uint16_t(dataFiles.mconfDat.count());
  dataFiles.mconfDat.close();
  dataFiles.fareaDat.open();
  dataFiles.fileAreaCount = uint16_t(dataFiles.fareaDat.count());
  dataFiles.fareaDat.close();
  dataFiles.usersDat.open();
  dataFiles.usersSpm.open();
  dataFiles.usersSpf.open();
  dataFiles.usersIdx.open(0);
  dataFiles.aliasIdx.open(1);
  rtAtExit(closeBbsData);
}
