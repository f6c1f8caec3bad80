// Conversions shared by the drop-file readers.
#include "door/dropfile_fields.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

namespace {

DOSFILE* dropFile = nullptr;
// Lines consumed from the open file so far; dropLine counts on it, and openDropFile resets it for
// the next file.
int16_t linesRead = 0;

}  // namespace

// The length test keeps text + 3 inside the string; with exactly three characters it points at the
// terminator.
int32_t dropNumberAt4(const char* text) { return std::strlen(text) < 3 ? 0 : lineNumber(text + 3); }

int16_t dropFlag(const char* text, const char* word) { return std::strcmp(text, word) == 0 ? 1 : 0; }

void dropSetFlag(int16_t& field, const char* text, const char* word) {
  if (dropFlag(text, word)) field = 1;
}

int16_t fileExists(const char* path) { return dosExists(path) ? 1 : 0; }

// Strips spaces only, in place. The two ranges overlap, hence memmove, and the + 1 carries the
// terminator along.
char* trimField(char* text) {
  size_t start = std::strspn(text, " ");
  std::memmove(text, text + start, std::strlen(text + start) + 1);
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return text;
}

void openDropFile(const char* name, const char* mode) {
  std::snprintf(startup.currentFile, sizeof startup.currentFile, "%s%s", session.dropPath, name);
  if (!fileExists(startup.currentFile)) startupFatal("ERROR: %s not found!", startup.currentFile);
  dropFile = dosFopen(startup.currentFile, mode);
  if (!dropFile) startupFatal("ERROR opening file: %s!", startup.currentFile);
  linesRead = 0;
}

const char* dropLine(int16_t n) {
  const char* line;
  do {
    line = readLine(dropFile);
  } while (++linesRead < n);
  return line;
}

void dropBlock(uint8_t* block, long offset, long length) {
  if (dosFseek(dropFile, offset, SEEK_SET) != 0 || dosFread(block, 1, size_t(length), dropFile) != size_t(length))
    startupReadError();
}

void closeDropFile() {
  if (dropFile) dosFclose(dropFile);
  dropFile = nullptr;
}

void dropBlockText(char (&field)[81], const uint8_t* block, int offset, int width) {
  // At most 80 bytes are copied into 81 zeroed ones, so the text is terminated even when the field
  // fills its whole width.
  char text[81] = {};
  std::memcpy(text, block + offset, size_t(width < 80 ? width : 80));
  trimField(text);
  setField(field, text);
}
