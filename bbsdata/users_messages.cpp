// Message counts: posted by a user in USERS.DAT, waiting per conference in
// USERS.SPM. Each update is one locked read-modify-write, so a change made
// by another node in between is never lost.
#include <cstring>

#include "bbsdata/bbs_data.h"
#include "bbsdata/users.h"

namespace {

template <typename T>
bool startUpdate(DATAFILE<T>& file, int32_t n) {
  if (n < 1 || n > file.count()) return false;
  keepLock = 1;
  if (file.read(n)) return true;
  keepLock = 0;  // the read took no lock to hand on
  return false;
}

// USERS.SPM record of user v (from 1) in a conference (from 1).
int32_t spmRecord(uint16_t v, uint16_t conference) {
  return int32_t(uint32_t(uint16_t(v - 1)) * confCount + conference);
}

void changeMessageCount(int32_t r, int16_t change, bool floorAtZero) {
  if (!startUpdate(usersSpm, r)) return;
  int32_t sum = usersSpm.data.messageCount + change;
  usersSpm.data.messageCount = floorAtZero && sum < 0 ? 0 : int16_t(sum);
  clearBits(&usersSpm.data.spmFlags, 2, 1);
  usersSpm.write(r);
}

}  // namespace

void recordMessage(const char* sender, const char* addressee, uint16_t conference) {
  int16_t u = findUserNumber(sender);
  if (u != -1 && startUpdate(usersDat, uint16_t(u))) {
    usersDat.data.postedCount = int32_t(uint32_t(usersDat.data.postedCount) + 1);
    clearBits(usersDat.data.userFlags, 10, 10);
    std::memset(usersDat.data.reserved, 0, sizeof usersDat.data.reserved);
    usersDat.write(uint16_t(u));
  }
  int16_t v = findUserNumber(addressee);
  if (v != -1) changeMessageCount(spmRecord(uint16_t(v), conference), 1, false);
}

void adjustMessageCount(const char* name, uint16_t conference, int16_t change) {
  int16_t v = findUserNumber(name);
  if (v != -1) changeMessageCount(spmRecord(uint16_t(v), conference), change, true);
}

void adjustAllMessageCounts(uint16_t conference, int16_t change) {
  int32_t users = usersDat.count();
  for (int32_t i = 0; i < users; ++i) changeMessageCount(spmRecord(uint16_t(i + 1), conference), change, true);
}
