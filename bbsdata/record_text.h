// Shared by the writers of default records.
#pragma once

#include <cstddef>
#include <cstring>

// A bounded copy into a NUL-terminated text field.
template <size_t N>
void setText(char (&field)[N], const char* text) {
  size_t length = 0;
  while (length < N - 1 && text[length]) ++length;
  std::memcpy(field, text, length);
  field[length] = 0;
}

// Writes record 1 of an open file and closes it: the close's result, or -1
// when the write failed (a failed write is never reported as success).
template <typename FILE_CLASS>
int writeFirstRecord(FILE_CLASS& file) {
  int written = file.write(1);
  int closed = file.close();
  return written ? closed : -1;
}
