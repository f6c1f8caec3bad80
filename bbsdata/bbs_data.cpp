// The shared instances, constructed in this order and destroyed in reverse,
// and the layer's start-up.
#include "bbsdata/bbs_data.h"

#include "pc/runtime.h"

SYSDAT1_DAT sysdat1;
SYSDAT2_DAT sysdat2;
NODE_DAT nodeDat;
USERS_DAT usersDat;
USERS_IDX usersIdx;
USERS_IDX aliasIdx;
USERS_SPM usersSpm;
USERS_SPF usersSpf;
MCONF_DAT mconfDat;
NETWORK_DAT networkDat;
MNNNN_HDR msgHdr;
FAREA_DAT fareaDat;
DOORS_TMP doorsTmp;
WHOSON_DAT whosonDat;
EVENTS_DAT eventsDat;

uint16_t confCount;
uint16_t fileAreaCount;

namespace {

void closeBbsData() {
  sysdat1.close();
  sysdat2.close();
  nodeDat.close();
  usersDat.close();
  usersIdx.close();
  aliasIdx.close();
  usersSpm.close();
  usersSpf.close();
  mconfDat.close();
  networkDat.close();
  msgHdr.close();
  fareaDat.close();
  doorsTmp.close();
  whosonDat.close();
  eventsDat.close();
}

}  // namespace

void openBbsData() {
  detectShare();
  sysdat1.open();
  sysdat1.checkCount(1);
  sysdat1.read(1);
  sysdat1.close();
  mconfDat.open();
  confCount = uint16_t(mconfDat.count());
  mconfDat.close();
  fareaDat.open();
  fileAreaCount = uint16_t(fareaDat.count());
  fareaDat.close();
  usersDat.open();
  usersSpm.open();
  usersSpf.open();
  usersIdx.open(0);
  aliasIdx.open(1);
  rtAtExit(closeBbsData);
}
