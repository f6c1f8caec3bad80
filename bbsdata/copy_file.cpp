// A file copy in locked blocks that keeps the source's date and time.
#include <memory>
#include <new>

#include "bbsdata/shared_file.h"

namespace {
// Small enough for the 16-bit sizes of the locked calls. A file of 40000 bytes goes in blocks of
// 16384, 16384 and 7232.
constexpr uint16_t kCopyBlock = 16384;
}

void copyFile(const char* from, const char* to) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBlock]);
  if (!buffer) return;
  DOSFILE* source = openShared(from, "rb", SH_DENYWR);
  if (!source) return;
  uint16_t date = 0, time = 0;
  dosGetFTime(dosFileno(source), &date, &time);
  DOSFILE* destination = openShared(to, "wb", SH_DENYWR);
  if (!destination) {
    dosFclose(source);
    return;
  }
  int32_t left = fileLength(source);
  bool ok = true;
  while (ok && left > 0) {
    uint16_t n = uint16_t(left < kCopyBlock ? left : kCopyBlock);
    // The block is passed as one item of n bytes, so a short transfer counts as 0 and ends the
    // loop.
    ok = lockedRead(buffer.get(), n, 1, source) == 1 && lockedWrite(buffer.get(), n, 1, destination) == 1;
    left -= n;
  }
  if (ok) {
    // Flushed first, as data written after the stamp would renew the file's time.
    dosFflush(destination);
    dosSetFTime(dosFileno(destination), date, time);
  }
  dosFclose(destination);
  dosFclose(source);
}
