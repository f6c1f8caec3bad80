/*
 * Reads decimal digits into 16 bits, noting overflow.
 */
#include "screen/ansi_tokenizer.h"

int16_t ansiNumber(const char*& text, bool* wide) {
  uint16_t n = 0;
  bool reached = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    uint32_t value = uint32_t(n) * 10 + uint32_t(*text - '0');
    // Stays set once reached: 70000 leaves 4464 in n.
    reached = reached || value > 0xFFFF;
    n = uint16_t(value);
  }
  if (wide) *wide = reached;
  return int16_t(n);
}
