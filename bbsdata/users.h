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
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\USERS.DAT"); }
};

// An index is a hash table of 65521 slots, probed forward from a name's
// home slot and wrapping from the last slot to the first. Probes read the
// slots in blocks, each under one lock of its slots.
constexpr int32_t kIndexSlots = 65521;

// Home slot minus 1 (0 - 65520); a to z count as A to Z. The byte 0xFF
// counts as -1, which can make the value negative: such names name no slot.
int32_t userNameHash(const char* name);

// The result of an index change when a read or write of the file failed.
constexpr int32_t kIndexFailed = -1;
// addNewIndexEntry's result for a name that is already there.
constexpr int32_t kIndexNamePresent = -2;

class USERS_IDX : public DATAFILE<USERSINDEX> {
 public:
  // The slot holding the name, its record left in data; 0 when it is not
  // there, or the name is empty, holds 0xFF or is longer than an index name.
  int32_t findIndexSlot(const char* name);
  // The slot the new entry went to; 0 when nothing was added (full index,
  // or a name that cannot be indexed); kIndexFailed when the file failed.
  int32_t addIndexEntry(const char* name, uint16_t number);
  // The same for a name that is not there yet, in one walk of its probe
  // run: kIndexNamePresent, with that entry's record left in data, when it
  // is (in any case).
  int32_t addNewIndexEntry(const char* name, uint16_t number);
  // Frees the name's slot and moves back the entries of its probe run that
  // would otherwise lie past a free slot: every other name stays found. The
  // slot freed; 0 when the name is not there; kIndexFailed when the file
  // failed.
  int32_t removeIndexEntry(const char* name);
  // Removes the old name and adds the new one with the old number. 0 when
  // the old name is not there or the new one cannot be indexed; then nothing
  // changes. kIndexFailed when the file failed; the old name is then put
  // back if it can be.
  int32_t renameIndexEntry(const char* oldName, const char* newName);

  // 0: USERS.IDX, 1: ALIAS.IDX; any other value leaves the object as it was.
  int open(int which) {
    if (which == 0) return openIn(sharedFiles.mainDir, "MWORK\\USERS.IDX");
    if (which == 1) return openIn(sharedFiles.mainDir, "MWORK\\ALIAS.IDX");
    return isOpen;
  }

 private:
  int32_t probe(const char* name, bool lookingForName);
  int32_t putEntry(int32_t slot, const char* name, uint16_t number);
  int32_t removeSlot(int32_t found);
};

// The user's number from the name index, else the alias index, else -1.
int16_t findUserNumber(const char* name);
// One more message posted by the sender and waiting for the addressee in
// the conference (from 1); a name found in neither index is skipped. Each of
// these is false when a record could not be read or written.
bool recordMessage(const char* sender, const char* addressee, uint16_t conference);
// Changes a user's count in the conference; a result below 0 is stored as 0.
bool adjustMessageCount(const char* name, uint16_t conference, int16_t change);
bool adjustAllMessageCounts(uint16_t conference, int16_t change);

class USERS_SPM : public DATAFILE<USERSSUPMESSAGES> {
 public:
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\USERS.SPM"); }
};

class USERS_SPF : public DATAFILE<USERSSUPFILES> {
 public:
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\USERS.SPF"); }
};
