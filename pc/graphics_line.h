// How the library steps a thin line: from the end with the smaller y (the
// first when both are equal), one pixel per step along the major axis, the
// minor coordinate rounded half up, kept as an integer error term so that no
// step divides. Lines, outlines and the edges of arcs all use it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace pc {

struct LineBox {
  int64_t left, top, right, bottom;  // inclusive
};

// Calls visit(x, y, step) for every pixel of the line from (x0, y0) to
// (x1, y1) that lies in box, step counting from the line's first pixel. Only
// the steps whose major coordinate falls inside box are visited, whatever
// the line's length.
template <class Visit>
void stepLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const LineBox& box, Visit&& visit) {
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  int64_t dx = x1 - x0, dy = y1 - y0;  // dy >= 0
  int64_t stepX = dx < 0 ? -1 : 1;
  dx = std::abs(dx);
  bool xMajor = dx >= dy;
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int64_t first = 0, last = major;
  if (xMajor) {
    first = std::max(first, stepX > 0 ? box.left - x0 : x0 - box.right);
    last = std::min(last, stepX > 0 ? box.right - x0 : x0 - box.left);
  } else {
    first = std::max(first, box.top - y0);
    last = std::min(last, box.bottom - y0);
  }
  if (first > last) return;
  // The minor offset of step i is (2 i minor + major) / (2 major), rounded
  // down: one division for the first visited step, then its remainder.
  int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
  int64_t m = 0, rest = 0;
  if (major > 0) {
    __int128 start = __int128(twoMinor) * first + major;
    m = int64_t(start / twoMajor);
    rest = int64_t(start % twoMajor);
  }
  for (int64_t i = first;; ++i) {
    int64_t x = xMajor ? x0 + stepX * i : x0 + stepX * m;
    int64_t y = xMajor ? y0 + m : y0 + i;
    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) visit(x, y, i);
    if (i == last) break;
    rest += twoMinor;
    if (rest >= twoMajor) {
      rest -= twoMajor;
      ++m;
    }
  }
}

}  // namespace pc
