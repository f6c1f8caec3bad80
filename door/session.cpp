/*
 * Holds the session record and fills its fixed-size text fields.
 */
#include "door/session.h"

#include <cstring>

SESSIONDATA session;

void setField(char (&field)[81], const char* text) {
  size_t n = strnlen(text, sizeof field - 1);
  std::memmove(field, text, n);
  field[n] = '\0';
}
