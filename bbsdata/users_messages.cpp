// Message counts: posted by a user in USERS.DAT, waiting per conference in
// USERS.SPM. Each update is one locked read-modify-write, so a change made
// by another node in between is never lost.
#include <cstring>

#include "bbsdata/bbs_data.h"
#include "bbsdata/users.h"

namespace {

enum class Update { started, skipped, failed };

// A record past the end of its file is skipped: that user or conference has
// no record to count in.
template <typename T>
Update startUpdate(DATAFILE<T>& file, int32_t n) {
  if (n < 1 || n > file.count()) return Update::skipped;
  sharedFiles.keepLock = 1;
  if (file.read(n)) return Update::started;
  sharedFiles.keepLock = 0;  // the read took no lock to hand on
  return Update::failed;
}

// USERS.SPM record of user v (from 1) in a conference (from 1).
int32_t spmRecord(uint16_t v, uint16_t conference) {
  return int32_t(uint32_t(uint16_t(v - 1)) * dataFiles.confCount + conference);
}

// False only when a record could not be read or written.
bool changeMessageCount(int32_t r, int16_t change, bool floorAtZero) {
  Update update = startUpdate(dataFiles.usersSpm, r);
  if (update != Update::started) return update == Update::skipped;
  int32_t sum = dataFiles.usersSpm.data.messageCount + change;
  dataFiles.usersSpm.data.messageCount = floorAtZero && sum < 0 ? 0 : int16_t(sum);
  clearBits(&dataFiles.usersSpm.data.spmFlags, 2, 1);
  return dataFiles.usersSpm.write(r) != 0;
}

bool raisePostedCount(uint16_t u) {
  Update update = startUpdate(dataFiles.usersDat, u);
  if (update != Update::started) return update == Update::skipped;
  dataFiles.usersDat.data.postedCount = int32_t(uint32_t(dataFiles.usersDat.data.postedCount) + 1);
  clearBits(dataFiles.usersDat.data.userFlags, 10, 10);
  std::memset(dataFiles.usersDat.data.reserved, 0, sizeof dataFiles.usersDat.data.reserved);
  return dataFiles.usersDat.write(u) != 0;
}

}  // namespace

bool recordMessage(const char* sender, const char* addressee, uint16_t conference) {
  int16_t u = findUserNumber(sender);
  bool done = u == -1 || raisePostedCount(uint16_t(u));
  int16_t v = findUserNumber(addressee);
  if (v != -1) done = changeMessageCount(spmRecord(uint16_t(v), conference), 1, false) && done;
  return done;
}

bool adjustMessageCount(const char* name, uint16_t conference, int16_t change) {
  int16_t v = findUserNumber(name);
  return v == -1 || changeMessageCount(spmRecord(uint16_t(v), conference), change, true);
}

bool adjustAllMessageCounts(uint16_t conference, int16_t change) {
  int32_t users = dataFiles.usersDat.count();
  bool done = true;
  for (int32_t i = 0; i < users; ++i)
    done = changeMessageCount(spmRecord(uint16_t(i + 1), conference), change, true) && done;
  return done;
}
