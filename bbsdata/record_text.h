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
