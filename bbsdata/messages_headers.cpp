// Searching a message area's headers by number, and its companion files.
#include <cstdio>

#include "bbsdata/messages.h"

// Record numbers are 16-bit: the searches cover at most the first 32767.
int16_t MNNNN_HDR::searchCount() {
  int32_t n = count();
  return int16_t(n > 32767 ? 32767 : n);
}

// Binary search; stops early on an equal number. The last record looked at
// is the answer or lies just below it. -1 when a record cannot be read.
int16_t MNNNN_HDR::search(int32_t number, bool& found) {
  int32_t lo = 1, hi = searchCount(), mid = 0;
  found = false;
  while (hi >= lo) {
    mid = (lo + hi) / 2;
    if (!read(mid)) return -1;
    if (data.hdrNumber > number)
      hi = mid - 1;
    else
      lo = mid + 1;
    if (data.hdrNumber == number) {
      found = true;
      break;
    }
  }
  return int16_t(mid);
}

int16_t MNNNN_HDR::findHeader(int32_t number) {
  bool found;
  int16_t mid = search(number, found);
  return found ? mid : -1;
}

int16_t MNNNN_HDR::findHeaderFrom(int32_t number) {
  bool found;
  int16_t last = searchCount();
  for (int16_t r = search(number, found); r >= 1 && r <= last; ++r) {
    if (!read(r)) return -1;
    if (data.hdrNumber >= number) return r;
  }
  return -1;
}

int16_t MNNNN_HDR::findHeaderFromFor(uint32_t match, int32_t number) {
  bool found;
  int16_t last = searchCount();
  for (int16_t r = search(number, found); r >= 1 && r <= last; ++r) {
    if (!read(r)) return -1;
    if (data.hdrNumber >= number && data.hdrMatch == match) return r;
  }
  return -1;
}

DOSFILE* openMessageText(uint16_t area, const char* extension) {
  char name[81];
  char path[81];
  std::snprintf(name, sizeof name, "MWORK\\M%04u.%s", unsigned(area), extension);
  joinPath(path, sharedFiles.mainDir, name);
  DOSFILE* stream = *path ? openShared(path, "r+b", SH_DENYNO) : nullptr;
  if (!stream && *path && !pathExists(path)) stream = openShared(path, "w+b", SH_DENYNO);
  if (!stream) sharedFiles.dataFileError("Unable to open: %s", path);
  return stream;
}
