// Transfers under DOS byte-range locks, taken only while SHARE is loaded.
#include <cstdarg>
#include <cstdio>

#include "bbsdata/shared_file.h"
#include "pc/runtime.h"

namespace {

// Tries up to retryCount times and waits only between tries: a count of 3 means three tries and
// two waits.
bool lockRegion(DOSFILE* stream, uint32_t offset, uint32_t length) {
  for (int attempt = 0; attempt < sharedFiles.retryCount; ++attempt) {
    if (dosLock(dosFileno(stream), offset, length) == DOS_OK) return true;
    if (attempt + 1 < sharedFiles.retryCount) delay(sharedFiles.retryWaitMs);
  }
  return false;
}

void unlockRegion(DOSFILE* stream, uint32_t offset, uint32_t length) {
  dosUnlock(dosFileno(stream), offset, length);
}

// Runs one stream call with the whole file locked; an empty file takes no lock.
template <typename Call>
bool withFileLocked(DOSFILE* stream, Call call) {
  // Measured once, because the unlock must name the same range as the lock even when the call has
  // made the file longer.
  uint32_t length = uint32_t(fileLength(stream));
  bool locking = sharedFiles.shareLoaded && length != 0;
  if (locking && !lockRegion(stream, 0, length)) return false;
  call();
  if (locking) unlockRegion(stream, 0, length);
  return true;
}

}  // namespace

// Returns the number of items written, or 0 when the lock was refused or the flush failed.
uint16_t lockedWrite(const void* source, uint16_t size, uint16_t count, DOSFILE* stream) {
  // Noted now because the write moves the position, and the unlock needs the start of the range.
  uint32_t offset = uint32_t(dosFtell(stream));
  uint32_t length = uint32_t(size) * count;
  // With keepLock set, an earlier lockedRead still holds this range, so it is not locked again.
  // The write must then cover the same offset and length as that read, or the unlock below would
  // not match.
  if (sharedFiles.shareLoaded && length != 0 && !sharedFiles.keepLock && !lockRegion(stream, offset, length)) return 0;
  sharedFiles.keepLock = 0;
  size_t written = dosFwrite(source, size, count, stream);
  // The data must be in the file before another node may read it, and a
  // write the disk refused (a full disk) must not be taken for done.
  if (dosFflush(stream) != 0) written = 0;
  if (sharedFiles.shareLoaded && length != 0) unlockRegion(stream, offset, length);
  return uint16_t(written);
}

// With keepLock set, the range stays locked after the read, until a lockedWrite of the same range
// or DATAFILE::release gives it up.
uint16_t lockedRead(void* destination, uint16_t size, uint16_t count, DOSFILE* stream) {
  uint32_t offset = uint32_t(dosFtell(stream));
  uint32_t length = uint32_t(size) * count;
  if (sharedFiles.shareLoaded && length != 0 && !lockRegion(stream, offset, length)) return 0;
  size_t got = dosFread(destination, size, count, stream);
  if (sharedFiles.shareLoaded && length != 0 && !sharedFiles.keepLock) unlockRegion(stream, offset, length);
  return uint16_t(got);
}

// The result is -1 both at the end of the file and when the lock was refused.
int lockedGetc(DOSFILE* stream) {
  int c = -1;
  withFileLocked(stream, [&] { c = dosFgetc(stream); });
  return c;
}

int lockedPutc(int c, DOSFILE* stream) {
  int result = -1;
  withFileLocked(stream, [&] {
    result = dosFputc(c, stream);
    if (dosFflush(stream) != 0) result = -1;
  });
  return result;
}

char* lockedGets(char* buffer, int size, DOSFILE* stream) {
  char* result = nullptr;
  withFileLocked(stream, [&] { result = dosFgets(buffer, size, stream); });
  return result;
}

int lockedPuts(const char* text, DOSFILE* stream) {
  int result = -1;
  withFileLocked(stream, [&] {
    result = dosFputs(text, stream);
    if (dosFflush(stream) != 0) result = -1;
  });
  return result;
}

// The arguments are used up inside the locked call, at most once, so va_end can wait until after
// it.
int lockedPrintf(DOSFILE* stream, const char* format, ...) {
  int result = -1;
  va_list args;
  va_start(args, format);
  withFileLocked(stream, [&] {
    result = dosVfprintf(stream, format, args);
    if (dosFflush(stream) != 0) result = -1;
  });
  va_end(args);
  return result;
}

// Returns a pointer to the closing NUL, so the result minus buffer is the length. The buffer needs
// maxLength + 1 bytes: with maxLength 3, "ABCDE" gives "ABC" and buffer + 3. A refused lock leaves
// an empty string.
char* lockedReadString(char* buffer, uint16_t maxLength, DOSFILE* stream) {
  char* end = buffer;
  *end = 0;
  withFileLocked(stream, [&] {
    while (end - buffer < maxLength) {
      int c = dosFgetc(stream);
      if (c < 0) break;  // the file ended before a NUL
      *end = char(c);
      if (c == 0) break;
      *++end = 0;
    }
  });
  return end;
}
