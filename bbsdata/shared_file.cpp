// The layer's settings, the error hook, SHARE detection, paths and the
// retried open.
#include "bbsdata/shared_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/dos.h"
#include "pc/runtime.h"

SharedFileState sharedFiles;

// Does not return to its caller, as rtExit ends the program with code 1. Text beyond 1023
// characters is cut off.
int reportAndExit(const char* format, ...) {
  auto message = std::make_unique<char[]>(1024);
  va_list args;
  va_start(args, format);
  std::vsnprintf(message.get(), 1024, format, args);
  va_end(args);
  // Through the machine's console, the DOS program's standard output: on the
  // sysop's screen, never on the caller's line.
  conPuts(message.get());
  // Freed by hand, since rtExit leaves without running this function's destructors.
  message.reset();
  rtExit(1);
}

void detectShare() {
  REGS regs{};
  regs.x.ax = 0x1000;
  int86(0x2F, &regs, &regs);
  // AL comes back as FFh when SHARE is resident; with any other value the locked calls take no
  // locks.
  sharedFiles.shareLoaded = regs.h.al == 0xFF ? 1 : 0;
}

// Returns out, set to an empty string when the result would exceed 80 characters. "C:\BBS" and
// "NODE.DAT" need 6 + 1 + 8 = 15.
char* joinPath(char (&out)[81], const char* dir, const char* name) {
  size_t dirLength = std::strlen(dir);
  bool slash = dirLength == 0 || dir[dirLength - 1] != '\\';
  if (dirLength + (slash ? 1 : 0) + std::strlen(name) > sizeof out - 1) {
    out[0] = 0;
    return out;
  }
  std::memmove(out, dir, dirLength);
  if (slash) out[dirLength++] = '\\';
  std::strcpy(out + dirLength, name);
  return out;
}

int16_t pathExists(const char* path) { return dosExists(path) ? 1 : 0; }

// Finds the length by seeking to the end, then puts the position back, which the locked calls rely
// on.
int32_t fileLength(DOSFILE* stream) {
  long here = dosFtell(stream);
  dosFseek(stream, 0, SEEK_END);
  long length = dosFtell(stream);
  dosFseek(stream, here, SEEK_SET);
  return int32_t(length);
}

DOSFILE* openShared(const char* path, const char* mode, int share) {
  for (int attempt = 0; attempt < sharedFiles.retryCount; ++attempt) {
    if (DOSFILE* stream = dosFsopen(path, mode, share)) return stream;
    int error = dosLastError();
    // Waiting cannot help with a missing file, and DATAFILE::open checks for these same errors
    // before it creates one.
    if (error == DOS_FILE_NOT_FOUND || error == DOS_PATH_NOT_FOUND) return nullptr;
    if (attempt + 1 < sharedFiles.retryCount) delay(sharedFiles.retryWaitMs);
  }
  return nullptr;
}
