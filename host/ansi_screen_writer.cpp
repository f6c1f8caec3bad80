/*
 * Compares each new frame with the copy in shown_ and appends only the differing cells to the
 * stream. The writer also remembers the terminal's cursor and colour, so moves and colour changes
 * are sent only when needed. That memory is updated at once, so the appended text must reach the
 * terminal complete and in order; after a loss, invalidate forces a full paint.
 */
#include "host/ansi_screen_writer.h"

#include <cstring>

#include "host/cp437.h"

namespace host {
namespace {

// PC colour number to ANSI colour digit.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

void AnsiScreenWriter::moveTo(int row, int col, std::string& out) {
  // An unknown column is 0, which matches no real one, so the move is then sent.
  if (row == row_ && col == col_) return;
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
  row_ = row;
  col_ = col;
}

// Attribute 0x1E gives "0;93;44": bright digit 3 on background digit 4. 0x9E gives "0;93;104"
// without blink and "0;93;44;5" with it.
void AnsiScreenWriter::attribute(uint8_t attr, bool blink, std::string& out) {
  if (attr == attr_) return;
  attr_ = attr;
  int fg = attr & 7, bg = (attr >> 4) & 7;
  bool bright = attr & 8, blinking = blink && (attr & 0x80);
  out += "\x1b[0;";
  out += bright ? "9" : "3";
  out += kAnsiDigit[fg];
  // Without blink, bit 7 is a bright background.
  out += (!blink && (attr & 0x80)) ? ";10" : ";4";
  out += kAnsiDigit[bg];
  if (blinking) out += ";5";
  out += 'm';
}

bool AnsiScreenWriter::frame(const pc::ScreenView& view, std::string& out) {
  if (!view.text) return false;
  size_t start = out.size();
  if (!painted_) {
    out += "\x1b[?7l\x1b[0m\x1b[2J";  // no autowrap: column 80 of row 25 must not scroll
    row_ = col_ = 0;
    attr_ = -1;
  }
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      size_t i = size_t(((r - 1) * 80 + (c - 1)) * 2);
      if (painted_ && view.text[i] == shown_[i] && view.text[i + 1] == shown_[i + 1]) continue;
      moveTo(r, c, out);
      attribute(view.text[i + 1], view.blink, out);
      out += cp437ToUtf8(view.text[i]);
      shown_[i] = view.text[i];
      shown_[i + 1] = view.text[i + 1];
      col_ = c == 80 ? 0 : c + 1;  // the terminal's cursor at the margin is uncertain
    }
  }
  bool cursorMoved = !painted_ || view.cursorRow != cursorRow_ || view.cursorCol != cursorCol_ ||
                     view.cursorVisible != cursorVisible_;
  // Painting cells drags the terminal's cursor along, so it is put back after any output, even if
  // the machine's own cursor stood still.
  if (out.size() != start || cursorMoved) {
    int row = view.cursorRow >= 1 && view.cursorRow <= 25 ? view.cursorRow : 25;
    int col = view.cursorCol >= 1 && view.cursorCol <= 80 ? view.cursorCol : 80;
    moveTo(row, col, out);
    out += view.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    cursorRow_ = view.cursorRow;
    cursorCol_ = view.cursorCol;
    cursorVisible_ = view.cursorVisible;
  }
  painted_ = true;
  // The caller's string may already hold text, so only growth since the start counts.
  return out.size() != start;
}

}  // namespace host
