// Node activity: the who-is-on records with their byte rings, the node's
// doors list and its events file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bbsdata/datafile.h"

#pragma pack(push, 1)
struct WHOSONDATA {
  uint8_t nodeData1[61];
  uint8_t ring[1024];
  uint8_t nodeData2[4];
  uint16_t ringHead;  // where the next byte goes
  uint16_t ringTail;  // the next byte to take
  uint8_t reserved[3003];
};
struct DOORSTMPDATA {
  uint8_t bytes[42];
};
struct EVENTSDATA {
  uint8_t bytes[256];
};
#pragma pack(pop)

static_assert(sizeof(WHOSONDATA) == 4096);
static_assert(offsetof(WHOSONDATA, ring) == 61);
static_assert(offsetof(WHOSONDATA, ringHead) == 1089);
static_assert(offsetof(WHOSONDATA, ringTail) == 1091);
static_assert(offsetof(WHOSONDATA, reserved) == 1093);
static_assert(sizeof(DOORSTMPDATA) == 42);
static_assert(sizeof(EVENTSDATA) == 256);

// The ring holds at most 1023 bytes not yet taken: a full one would look empty.
constexpr uint16_t kRingSize = 1024;
// A ring operation whose write of the record failed; the ring is as it was.
constexpr int16_t kRingFailed = -2;

class WHOSON_DAT : public DATAFILE<WHOSONDATA> {
 public:
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\WHOSON.DAT"); }

  // Record n is node n; a node without a record has an empty ring.
  int16_t ringHasData(uint16_t node);
  int16_t ringGet(uint16_t node);  // 0 - 255, -1 when empty, or kRingFailed
  // 1 when stored; 0 when the ring has no room for all of it (the record
  // is then left as it was), the node has no record or its lock could not
  // be had; or kRingFailed.
  int16_t ringPut(uint16_t node, uint8_t byte);
  int16_t ringPutText(uint16_t node, const char* text);

 private:
  int16_t put(uint16_t node, const uint8_t* bytes, size_t length);
};

class DOORS_TMP : public DATAFILE<DOORSTMPDATA> {
 public:
  int open() { return openIn(sharedFiles.nodeDir, "NWORK\\DOORS.TMP"); }
};

class EVENTS_DAT : public DATAFILE<EVENTSDATA> {
 public:
  // nodeDir\NWORK\ followed by the name.
  int open(const char* name) {
    char inNwork[81];
    if (std::strlen(name) > sizeof inNwork - 7) return refuse(name);
    std::snprintf(inNwork, sizeof inNwork, "NWORK\\%s", name);
    return openIn(sharedFiles.nodeDir, inNwork);
  }
};
