#include <cstdarg>
#include <cstdio>

#include "door/startup.h"
#include "pc/runtime.h"

namespace {

// Longer than any message: the longest quoted value is a 255-character name.
char message[400];

[[noreturn]] void fatal(const char* ending) {
  conPutc(0xFE);
  conPutc(' ');
  conPuts(message);
  conPuts(ending);
  rtExit(1);
}

}  // namespace

void startupFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  fatal("\a\a\n");
}

void startupReadError() {
  std::snprintf(message, sizeof message, "Error reading file: %s!", currentFile);
  fatal("\n\a\a");
}
