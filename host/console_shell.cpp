/*
 * Turns the 80 x 25 text buffer into escape sequences and UTF-8 rows, leaving the cursor at the
 * start of the line below the last text.
 */
#include <string>

#include "host/consoles.h"
#include "host/cp437.h"

namespace host {

std::string shellScreen(const std::array<uint8_t, 4000>& text) {
  // Characters and attributes alternate: row 1, column 2 is byte 164.
  auto glyph = [&](int row, int col) { return text[size_t(row * 80 + col) * 2]; };
  std::string out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h";
  std::string blankRows;
  for (int r = 0; r < 25; ++r) {
    int end = 80;
    while (end > 0 && (glyph(r, end - 1) == ' ' || glyph(r, end - 1) == 0)) --end;
    if (end == 0) {
      blankRows += "\r\n";  // written only when a row with text follows
      continue;
    }
    out += blankRows;
    blankRows.clear();
    for (int c = 0; c < end; ++c) out += cp437ToUtf8(glyph(r, c));
    out += "\r\n";
  }
  return out;
}

}  // namespace host
