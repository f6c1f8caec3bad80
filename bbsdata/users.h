// The user files under MWORK\: USERS.DAT, the name and alias indexes, and
// the per-conference message counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bbsdata/datafile.h"

#pragma pack(push, 1)
struct USERSDATA {
  uint8_t userData1[448];
  int32_t postedCount;
  uint8_t userData2[6];
  uint8_t userFlags[10];
  uint8_t reserved[556];
};
struct USERSINDEX {
  char indexName[61];  // first byte 0: a free slot
  int32_t indexUserNumber;
};
struct USERSSUPMESSAGES {
  uint8_t confData1[8];
  int16_t messageCount;
  uint8_t confData2[2];
  uint8_t spmFlags;
};
struct USERSSUPFILES {
  uint8_t value;
};
#pragma pack(pop)

static_assert(sizeof(USERSDATA) == 1024);
static_assert(offsetof(USERSDATA, postedCount) == 448);
static_assert(offsetof(USERSDATA, userFlags) == 458);
static_assert(offsetof(USERSDATA, reserved) == 468);
static_assert(sizeof(USERSINDEX) == 65);
static_assert(offsetof(USERSINDEX, indexName) == 0);
static_assert(offsetof(USERSINDEX, indexUserNumber) == 61);
static_assert(sizeof(USERSSUPMESSAGES) == 13);
static_assert(offsetof(USERSSUPMESSAGES, messageCount) == 8);
static_assert(offsetof(USERSSUPMESSAGES, spmFlags) == 12);
static_assert(sizeof(USERSSUPFILES) == 1);

class USERS_DAT : public DATAFILE<USERSDATA> {
 public:
  int open() { return openIn(mainDir, "MWORK\\USERS.DAT"); }
};

class USERS_IDX : public DATAFILE<USERSINDEX> {
 public:
  // 0: USERS.IDX, 1: ALIAS.IDX; any other value leaves the object as it was.
  int open(int which) {
    if (which == 0) return openIn(mainDir, "MWORK\\USERS.IDX");
    if (which == 1) return openIn(mainDir, "MWORK\\ALIAS.IDX");
    return isOpen;
  }
};

class USERS_SPM : public DATAFILE<USERSSUPMESSAGES> {
 public:
  int open() { return openIn(mainDir, "MWORK\\USERS.SPM"); }
};

class USERS_SPF : public DATAFILE<USERSSUPFILES> {
 public:
  int open() { return openIn(mainDir, "MWORK\\USERS.SPF"); }
};
