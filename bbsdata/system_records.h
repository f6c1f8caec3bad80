// SYSDAT1.DAT (the BBS as a whole, in the main directory) and SYSDAT2.DAT
// (in each node directory, naming the main directory).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bbsdata/datafile.h"

#pragma pack(push, 1)
struct SYSDAT1DATA {
  char sysText1[81];
  char sysBbsName[41];
  char sysSysopName[61];
  char archiveType[4];
  char sysText2[16];
  char virusScanCommand[81];
  char archiverCommands[14][81];  // add and extract command of seven archivers
  char sysDate[9];                // MM/DD/YY
  uint16_t nodeCount;             // number given to the newest node
  uint16_t sysValue1, sysValue2, sysValue3, sysValue4, sysValue5, sysValue6, sysValue7;
  uint16_t sysValue8, sysValue9, sysValue10, sysValue11, sysValue12, sysValue13, sysValue14;
  int32_t sysValue15;
  uint8_t sysFlags[10];
  uint8_t reserved[2625];
};
struct SYSDAT2DATA {
  char mainDirectory[81];
  uint8_t reserved[175];
};
#pragma pack(pop)

static_assert(sizeof(SYSDAT1DATA) == 4096);
static_assert(offsetof(SYSDAT1DATA, sysText1) == 0);
static_assert(offsetof(SYSDAT1DATA, sysBbsName) == 81);
static_assert(offsetof(SYSDAT1DATA, sysSysopName) == 122);
static_assert(offsetof(SYSDAT1DATA, archiveType) == 183);
static_assert(offsetof(SYSDAT1DATA, sysText2) == 187);
static_assert(offsetof(SYSDAT1DATA, virusScanCommand) == 203);
static_assert(offsetof(SYSDAT1DATA, archiverCommands) == 284);
static_assert(offsetof(SYSDAT1DATA, sysDate) == 1418);
static_assert(offsetof(SYSDAT1DATA, nodeCount) == 1427);
static_assert(offsetof(SYSDAT1DATA, sysValue1) == 1429);
static_assert(offsetof(SYSDAT1DATA, sysValue2) == 1431);
static_assert(offsetof(SYSDAT1DATA, sysValue3) == 1433);
static_assert(offsetof(SYSDAT1DATA, sysValue4) == 1435);
static_assert(offsetof(SYSDAT1DATA, sysValue5) == 1437);
static_assert(offsetof(SYSDAT1DATA, sysValue6) == 1439);
static_assert(offsetof(SYSDAT1DATA, sysValue7) == 1441);
static_assert(offsetof(SYSDAT1DATA, sysValue8) == 1443);
static_assert(offsetof(SYSDAT1DATA, sysValue9) == 1445);
static_assert(offsetof(SYSDAT1DATA, sysValue10) == 1447);
static_assert(offsetof(SYSDAT1DATA, sysValue11) == 1449);
static_assert(offsetof(SYSDAT1DATA, sysValue12) == 1451);
static_assert(offsetof(SYSDAT1DATA, sysValue13) == 1453);
static_assert(offsetof(SYSDAT1DATA, sysValue14) == 1455);
static_assert(offsetof(SYSDAT1DATA, sysValue15) == 1457);
static_assert(offsetof(SYSDAT1DATA, sysFlags) == 1461);
static_assert(offsetof(SYSDAT1DATA, reserved) == 1471);
static_assert(sizeof(SYSDAT2DATA) == 256);
static_assert(offsetof(SYSDAT2DATA, mainDirectory) == 0);
static_assert(offsetof(SYSDAT2DATA, reserved) == 81);

// Every writer of SYSDAT1DATA clears these flag bits and the reserved tail.
constexpr int16_t kSysFlagsReservedFrom = 19;
void clearSysdat1Reserved(SYSDAT1DATA& record);

class SYSDAT1_DAT : public DATAFILE<SYSDAT1DATA> {
 public:
  int open();  // mainDir\SYSDAT1.DAT
  // 1 when the file exists (nothing written), 0 when created, -1 when not.
  int createDefaults();
};

class SYSDAT2_DAT : public DATAFILE<SYSDAT2DATA> {
 public:
  int open();  // nodeDir\SYSDAT2.DAT
  // Names the main directory given, else nodeDir followed by a backslash.
  // 1 when the file exists (nothing written), 0 when created, -1 when not.
  int createDefaults(const char* mainDirectory = nullptr);
};
