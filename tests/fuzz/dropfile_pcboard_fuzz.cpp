// PCBOARD.SYS and USERS from arbitrary blocks: the first 128 bytes of the
// input are PCBOARD.SYS, the rest the caller's USERS record, placed where
// the record number asks when that is one of the first four records.
#include <algorithm>

#include "door/dropfiles.h"
#include "tests/fuzz/dropfile_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t sysSize = std::min<size_t>(size, 128);
  dropfile_fuzz::writeDropFile("PCBOARD.SYS", data, sysSize);
  std::vector<uint8_t> users(data + sysSize, data + size);
  if (sysSize == 128) {
    unsigned record = data[23] | data[24] << 8;
    if (record >= 2 && record <= 4) users.insert(users.begin(), size_t(record - 1) * 400, 0);
  }
  dropfile_fuzz::writeDropFile("USERS", users.data(), users.size());
  dropfile_fuzz::runReader(readPcboard, {"PCBOARD.SYS", "USERS"});
  return 0;
}
