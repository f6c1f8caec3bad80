// REZADI.HRS: two words, the opening and the closing time as HH:MM.
#include <cctype>
#include <cstring>

#include "app/office_hours.h"

namespace {

// Next run of non-blank characters, at most 80 kept; its full length, 0 at
// the end of the file.
size_t readWord(DOSFILE* file, char (&word)[81]) {
  int c;
  do c = dosFgetc(file);
  while (c != EOF && std::isspace(c));
  size_t length = 0;
  for (; c != EOF && !std::isspace(c); c = dosFgetc(file), ++length)
    if (length < sizeof word - 1) word[length] = char(c);
  word[length < sizeof word ? length : sizeof word - 1] = '\0';
  return length;
}

}  // namespace

int16_t readHoursFile(DOSFILE* file) {
  size_t openLength = readWord(file, openTime);
  size_t closeLength = readWord(file, closeTime);
  // A NUL byte inside a word would cut the time shown and parsed short.
  return openLength == 5 && closeLength == 5 && std::strlen(openTime) == 5 && std::strlen(closeTime) == 5;
}
