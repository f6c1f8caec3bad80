#include <cstring>

#include "door/startup.h"

char currentFile[256];

namespace {
char lineBuffer[256];
}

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
