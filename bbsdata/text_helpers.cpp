// Normalisation of lines read from text files, and flag-array clearing.
#include <cstring>

#include "bbsdata/shared_file.h"

// Edits text and flag bytes in place; the text functions return the pointer they were given, so
// calls can be nested.
char* stripNewline(char* text) {
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') text[length - 1] = 0;
  return text;
}

char* trimSpaces(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  // The ranges can overlap, hence memmove; the + 1 carries the NUL along.
  std::memmove(text, text + lead, length - lead + 1);
  return text;
}

// Only a space ends a word, so "mary-ANN" becomes "Mary-ann".
char* capitalizeWords(char* text) {
  bool inWord = false;
  for (char* p = text; *p; ++p) {
    if (*p == ' ') {
      inWord = false;
    } else if (!inWord) {
      if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
      inWord = true;
    } else if (*p >= 'A' && *p <= 'Z') {
      *p = char(*p - 'A' + 'a');
    }
  }
  return text;
}

// With first 10 and length 2, byte 1 keeps just its low two bits.
void clearBits(uint8_t* bytes, int16_t first, int16_t length) {
  for (int k = first < 0 ? 0 : first; k < length * 8; ++k) bytes[k / 8] &= uint8_t(~(1u << (k % 8)));
}
