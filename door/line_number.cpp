#include "door/startup.h"

int32_t lineNumber(const char* text) {
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // 32-bit arithmetic that wraps as the DOS run-time's did, never overflows.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + uint32_t(*text - '0');
  return int32_t(negative ? 0u - value : value);
}
