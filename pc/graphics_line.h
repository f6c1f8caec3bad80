// How the library draws a thin line, as RIPterm 1.54's does: a line that
// leaves the clip rectangle is first cut at its edges, each outside end moved
// onto the edge it crosses (the new coordinate counted from that outside end,
// rounded towards zero); the line that is left is stepped from the end with
// the smaller y (the first when both are equal), one pixel per step along the
// major axis, the minor coordinate rounded half up, kept as an integer error
// term so that no step divides. Lines, outlines and the edges of arcs all use
// it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace pc {

struct LineBox {
  int64_t left, top, right, bottom;  // inclusive
};

// Cuts the line to box; false when nothing of it is inside.
inline bool clipLine(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1, const LineBox& box) {
  enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  auto code = [&](int64_t x, int64_t y) {
    return (x < box.left ? kLeft : x > box.right ? kRight : 0) |
           (y < box.top ? kTop : y > box.bottom ? kBottom : 0);
  };
  // Each cut puts an end on an edge and never moves it off again, so four
  // cuts are the most a line needs.
  for (int cut = 0; cut <= 4; ++cut) {
    int c0 = code(x0, y0), c1 = code(x1, y1);
    if (!(c0 | c1)) return true;
    if ((c0 & c1) || cut == 4) return false;
    bool first = c0 != 0;
    int64_t &x = first ? x0 : x1, &y = first ? y0 : y1;
    int64_t ox = first ? x1 : x0, oy = first ? y1 : y0;
    int c = first ? c0 : c1;
    // Along the line from the outside end towards the other one.
    auto along = [](int64_t from, int64_t to, int64_t num, int64_t den) {
      return from + int64_t(__int128(to - from) * num / den);
    };
    if (c & kTop) {
      x = along(x, ox, box.top - y, oy - y);
      y = box.top;
    } else if (c & kBottom) {
      x = along(x, ox, box.bottom - y, oy - y);
      y = box.bottom;
    } else if (c & kRight) {
      y = along(y, oy, box.right - x, ox - x);
      x = box.right;
    } else {
      y = along(y, oy, box.left - x, ox - x);
      x = box.left;
    }
  }
  return false;
}

// Calls visit(x, y, step) for every pixel of the line from (x0, y0) to
// (x1, y1) that is left inside box, step counting from the first pixel of
// what is left.
template <class Visit>
void stepLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const LineBox& box, Visit&& visit) {
  if (!clipLine(x0, y0, x1, y1, box)) return;
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  int64_t dx = x1 - x0, dy = y1 - y0;  // dy >= 0
  int64_t stepX = dx < 0 ? -1 : 1;
  dx = std::abs(dx);
  bool xMajor = dx >= dy;
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  // The minor offset of step i is (2 i minor + major) / (2 major), rounded
  // down: the remainder carries from step to step.
  int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
  int64_t m = 0, rest = major;
  for (int64_t i = 0;; ++i) {
    visit(xMajor ? x0 + stepX * i : x0 + stepX * m, xMajor ? y0 + m : y0 + i, i);
    if (i == major) break;
    rest += twoMinor;
    if (rest >= twoMajor) {
      rest -= twoMajor;
      ++m;
    }
  }
}

}  // namespace pc
