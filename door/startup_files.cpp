// Reading start-up's text files: the line reader, the number at the start of
// a line, and the fatal messages that quote the file being read.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "door/startup.h"
#include "pc/runtime.h"

namespace {

char lineBuffer[256];

[[noreturn]] void fatal(const char* message, const char* ending) {
  conPutc(0xFE);
  conPutc(' ');
  conPuts(message);
  conPuts(ending);
  rtExit(1);
}

}  // namespace

char* readLine(DOSFILE* file) {
  // Cleared first so that a newline can be found past a stray NUL byte.
  std::memset(lineBuffer, 0, sizeof lineBuffer);
  if (!dosFgets(lineBuffer, sizeof lineBuffer, file)) startupReadError();
  if (char* newline = static_cast<char*>(std::memchr(lineBuffer, '\n', sizeof lineBuffer - 1))) {
    *newline = '\0';
  } else {
    // An over-long line: drop its rest so that the next read starts on the
    // next line.
    int c;
    do c = dosFgetc(file);
    while (c != '\n' && c != EOF);
  }
  size_t n = std::strlen(lineBuffer);
  while (n > 0 && lineBuffer[n - 1] == ' ') lineBuffer[--n] = '\0';
  char* start = lineBuffer;
  while (*start == ' ') ++start;
  std::memmove(lineBuffer, start, std::strlen(start) + 1);
  return lineBuffer;
}

int32_t lineNumber(const char* text) {
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // 32-bit arithmetic that wraps as the DOS run-time's did, never overflows.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + uint32_t(*text - '0');
  return int32_t(negative ? 0u - value : value);
}

void startupFatal(const char* format, ...) {
  // Longer than any message: the longest quoted value is a 255-character name.
  char message[400];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  fatal(message, "\a\a\n");
}

void startupReadError() {
  char message[400];
  std::snprintf(message, sizeof message, "Error reading file: %s!", startup.currentFile);
  fatal(message, "\n\a\a");
}
