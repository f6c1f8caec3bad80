// The shared data-file instances, one per file, and the layer's start-up.
#pragma once

#include <cstdint>

#include "bbsdata/messages.h"
#include "bbsdata/node_record.h"
#include "bbsdata/system_records.h"
#include "bbsdata/users.h"
#include "bbsdata/whoson.h"

// Constructed in this order at program start, destroyed in reverse.
struct DataFiles {
  SYSDAT1_DAT sysdat1;
  SYSDAT2_DAT sysdat2;
  NODE_DAT nodeDat;
  USERS_DAT usersDat;
  USERS_IDX usersIdx;  // MWORK\USERS.IDX
  USERS_IDX aliasIdx;  // MWORK\ALIAS.IDX
  USERS_SPM usersSpm;
  USERS_SPF usersSpf;
  MCONF_DAT mconfDat;
  NETWORK_DAT networkDat;
  MNNNN_HDR msgHdr;
  FAREA_DAT fareaDat;
  DOORS_TMP doorsTmp;
  WHOSON_DAT whosonDat;
  EVENTS_DAT eventsDat;

  uint16_t confCount = 0;      // records in MWORK\MCONF.DAT
  uint16_t fileAreaCount = 0;  // records in MWORK\FAREA.DAT
};
extern DataFiles dataFiles;

// Looks for SHARE, reads SYSDAT1.DAT, counts the conferences and file areas,
// opens the user files and registers the exit routine that closes them.
void openBbsData();
