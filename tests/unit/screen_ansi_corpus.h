// Byte streams like the ones the door sends: colour strings as attrToAnsi
// makes them, cursor positions, clears, text with code-page-437 bytes, CR LF
// that scroll. The generator keeps to what an ANSI-BBS terminal and an xterm
// draw alike: nothing right after a write to column 80 (where a VT100 holds a
// pending wrap), grey on black before anything that blanks cells, tabs only
// over blank cells and never into the last tab stop.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corpus {

inline std::string sgr(uint8_t attribute) {
  std::string s = "\x1b[0";
  if (attribute & 0x80) s += ";5";
  if (attribute & 0x08) s += ";1";
  const char digits[] = "04261537";
  s += ";3";
  s += digits[attribute & 7];
  s += ";4";
  s += digits[(attribute >> 4) & 7];
  s += 'm';
  return s;
}

class Generator {
 public:
  Generator(uint32_t seed, uint8_t firstHighByte) : random_(seed), firstHigh_(firstHighByte) {}

  std::string make(size_t bytes) {
    std::string out = sgr(7) + "\x1b[2J\x1b[H";
    while (out.size() < bytes) {
      step(out);
      ends.push_back(out.size());
    }
    return out;
  }

  // Where each step ended: places where both terminals must agree.
  std::vector<size_t> ends;

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void text(std::string& out, int length) {
    // A run never stops just after column 80.
    if ((col_ - 1 + length) % 80 == 0) ++length;
    int cells = (col_ - 1 + length);
    if (row_ + cells / 80 > 23) out += sgr(7);  // it will scroll
    for (int i = 0; i < length; ++i) {
      int kind = pick(0, 9);
      if (kind < 7) out.push_back(char(pick('a', 'z')));
      else if (kind < 8) out.push_back(' ');
      else out.push_back(char(pick(firstHigh_, 255)));
    }
    row_ = std::min(23, row_ + cells / 80);
    col_ = cells % 80 + 1;
  }

  void step(std::string& out) {
    switch (pick(0, 12)) {
      case 0:
      case 1:
      case 2:
        text(out, pick(1, 30));
        break;
      case 3:
        text(out, pick(60, 200));
        break;
      case 4:
        out += sgr(uint8_t(pick(0, 255)));
        break;
      case 5: {
        row_ = pick(1, 23);
        col_ = pick(1, 80);
        out += "\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "H";
        break;
      }
      case 6:
        if (row_ == 23) out += sgr(7);
        out += "\r\n";
        row_ = std::min(23, row_ + 1);
        col_ = 1;
        break;
      case 7:
        out += sgr(7) + "\x1b[K";
        if (col_ <= 72 && pick(0, 1)) {
          out += "\t";
          col_ = ((col_ - 1) / 8 + 1) * 8 + 1;
        }
        break;
      case 8: {
        int n = pick(1, 30);
        const char moves[] = "ABCD";
        char move = moves[pick(0, 3)];
        out += "\x1b[" + std::to_string(n) + move;
        if (move == 'A') row_ = std::max(1, row_ - n);
        if (move == 'B') row_ = std::min(23, row_ + n);
        if (move == 'C') col_ = std::min(80, col_ + n);
        if (move == 'D') col_ = std::max(1, col_ - n);
        break;
      }
      case 9:
        if (col_ > 1) {
          out += "\b";
          --col_;
        }
        break;
      case 10:
        out += "\r";
        col_ = 1;
        break;
      case 11:
        if (pick(0, 20) == 0) {
          out += sgr(7) + "\x1b[2J\x1b[H";
          row_ = col_ = 1;
        }
        break;
      default:
        out += "\x1b[A\x1b[B";
        if (row_ == 1) row_ = 2;
        break;
    }
  }

  std::mt19937 random_;
  uint8_t firstHigh_;
  int row_ = 1, col_ = 1;
};

}  // namespace corpus
