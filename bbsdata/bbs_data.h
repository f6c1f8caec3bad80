// The shared data-file instances, one per file, and the layer's start-up.
#pragma once

#include <cstdint>

#include "bbsdata/messages.h"
#include "bbsdata/node_record.h"
#include "bbsdata/system_records.h"
#include "bbsdata/users.h"
#include "bbsdata/whoson.h"

extern SYSDAT1_DAT sysdat1;
extern SYSDAT2_DAT sysdat2;
extern NODE_DAT nodeDat;
extern USERS_DAT usersDat;
extern USERS_IDX usersIdx;  // MWORK\USERS.IDX
extern USERS_IDX aliasIdx;  // MWORK\ALIAS.IDX
extern USERS_SPM usersSpm;
extern USERS_SPF usersSpf;
extern MCONF_DAT mconfDat;
extern NETWORK_DAT networkDat;
extern MNNNN_HDR msgHdr;
extern FAREA_DAT fareaDat;
extern DOORS_TMP doorsTmp;
extern WHOSON_DAT whosonDat;
extern EVENTS_DAT eventsDat;

extern uint16_t confCount;      // records in MWORK\MCONF.DAT
extern uint16_t fileAreaCount;  // records in MWORK\FAREA.DAT

// Looks for SHARE, reads SYSDAT1.DAT, counts the conferences and file areas,
// opens the user files and registers the exit routine that closes them.
void openBbsData();
