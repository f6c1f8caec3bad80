// NODE.DAT, in each node directory: the node's modem commands, its number and
// its switches, among them the sysop's page bell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bbsdata/datafile.h"

#pragma pack(push, 1)
struct NODEDATA {
  char modemInit[81];
  char arqText[5];
  char resetCommand[16];
  char answerCommand[16];
  char hangUpCommand[16];
  char offHookCommand[16];
  char nodeDate[9];  // MM/DD/YY
  uint16_t nodeId;
  uint16_t nodeValue1, nodeValue2, nodeValue3, nodeValue4, nodeValue5, nodeValue6, nodeValue7;
  int32_t nodeValue8;
  uint8_t nodeFlags[10];
  uint8_t reserved[3907];
};
#pragma pack(pop)

static_assert(sizeof(NODEDATA) == 4096);
static_assert(offsetof(NODEDATA, modemInit) == 0);
static_assert(offsetof(NODEDATA, arqText) == 81);
static_assert(offsetof(NODEDATA, resetCommand) == 86);
static_assert(offsetof(NODEDATA, answerCommand) == 102);
static_assert(offsetof(NODEDATA, hangUpCommand) == 118);
static_assert(offsetof(NODEDATA, offHookCommand) == 134);
static_assert(offsetof(NODEDATA, nodeDate) == 150);
static_assert(offsetof(NODEDATA, nodeId) == 159);
static_assert(offsetof(NODEDATA, nodeValue1) == 161);
static_assert(offsetof(NODEDATA, nodeValue2) == 163);
static_assert(offsetof(NODEDATA, nodeValue3) == 165);
static_assert(offsetof(NODEDATA, nodeValue4) == 167);
static_assert(offsetof(NODEDATA, nodeValue5) == 169);
static_assert(offsetof(NODEDATA, nodeValue6) == 171);
static_assert(offsetof(NODEDATA, nodeValue7) == 173);
static_assert(offsetof(NODEDATA, nodeValue8) == 175);
static_assert(offsetof(NODEDATA, nodeFlags) == 179);
static_assert(offsetof(NODEDATA, reserved) == 189);

// Bit positions in nodeFlags (bit k is bit k % 8 of byte k / 8).
constexpr int16_t pageBell = 6;
constexpr int16_t kNodeFlagsReservedFrom = 11;

inline bool nodeFlag(const NODEDATA& record, int16_t bit) {
  return (record.nodeFlags[bit / 8] >> (bit % 8)) & 1;
}
inline void setNodeFlag(NODEDATA& record, int16_t bit, bool on) {
  uint8_t mask = uint8_t(1u << (bit % 8));
  record.nodeFlags[bit / 8] = uint8_t(on ? record.nodeFlags[bit / 8] | mask : record.nodeFlags[bit / 8] & ~mask);
}

class NODE_DAT : public DATAFILE<NODEDATA> {
 public:
  int open();  // nodeDir\NODE.DAT
  // Writes a default record with the next node number from SYSDAT1.DAT, or
  // with the number given (1 - 65535), which SYSDAT1.DAT's count is raised to
  // when it is below. 1 without writing when NODE.DAT exists; -1 when it
  // could not be written.
  int createDefaults(uint16_t number = 0);
};
