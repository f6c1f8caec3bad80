// The index and ring routines on arbitrary file contents: a damaged
// USERS.IDX or WHOSON.DAT never makes them read or write outside their
// records, and every probe ends. The first input byte times 16 is the
// index file's length; the bytes after the index are the who-is-on record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "bbsdata/bbs_data.h"
#include "tests/fuzz/bbsdata_fuzz.h"

namespace {

void write(const char* name, const uint8_t* data, size_t size) {
  bbsdata_fuzz::writeFile(std::string("MWORK/") + name, std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t indexSize = std::min<size_t>(size - 1, size_t(data[0]) * 16);
  const uint8_t* index = data + 1;
  const uint8_t* record = index + indexSize;
  size_t recordSize = size - 1 - indexSize;
  bbsdata_fuzz::tree();
  std::strcpy(sharedFiles.mainDir, "C:\\TRIBBS");

  write("USERS.IDX", index, indexSize);
  dataFiles.usersIdx.open(0);
  // Names that land on slots 1 and 2 (the start of a short file) and one
  // taken from the file itself.
  char stored[62] = {};
  std::memcpy(stored, index, std::min<size_t>(indexSize, 61));
  const char* names[] = {"", "\x01", stored};
  for (const char* name : names) {
    dataFiles.usersIdx.findIndexSlot(name);
    dataFiles.usersIdx.renameIndexEntry(name, "NEW NAME");
    dataFiles.usersIdx.addIndexEntry(name, 7);
  }
  dataFiles.usersIdx.close();

  std::string whoson(4096, '\0');
  std::memcpy(whoson.data(), record, std::min<size_t>(recordSize, 4096));
  write("WHOSON.DAT", reinterpret_cast<const uint8_t*>(whoson.data()), whoson.size());
  dataFiles.whosonDat.open();
  int taken = 0;
  while (dataFiles.whosonDat.ringGet(1) != -1)
    if (++taken > 1023) __builtin_trap();  // a ring holds at most 1023 bytes
  dataFiles.whosonDat.ringPutText(1, "hello");
  dataFiles.whosonDat.ringPut(1, 0xFF);
  dataFiles.whosonDat.close();
  return 0;
}
