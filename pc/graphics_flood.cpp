// Flood fill: the 4-connected area around the seed that has no pixel of the
// border colour, inside the clip rectangle, painted with the fill style, with
// two gaps RIPterm 1.54's fill leaves: a run of one pixel in the clip
// rectangle's left column, a border pixel to its right, is not entered from
// the rows above and below it, and the clip rectangle's bottom right pixel is
// never painted.
#include <vector>

#include "pc/graphics_canvas.h"

namespace pc {

void Canvas::floodFill(int x, int y, int border) {
  int64_t seedX = sx(x), seedY = sy(y);
  uint8_t edge = uint8_t(border & 15);
  if (!inClip(seedX, seedY)) return;
  int64_t w = clip_.right - clip_.left + 1, h = clip_.bottom - clip_.top + 1;
  // Painted pixels may take the border colour, so the area is found on what
  // was there before: a pixel is looked at once.
  std::vector<uint8_t> seen(size_t(w * h), 0);
  auto at = [&](int64_t px, int64_t py) -> uint8_t& {
    return seen[size_t((py - clip_.top) * w + (px - clip_.left))];
  };
  auto isBorder = [&](int64_t px, int64_t py) {
    return !at(px, py) && pixels_[size_t(py * width_ + px)] == edge;
  };
  auto open = [&](int64_t px, int64_t py) {
    return !at(px, py) && pixels_[size_t(py * width_ + px)] != edge;
  };
  auto walledIn = [&](int64_t px, int64_t py) {
    return px == clip_.left && (px == clip_.right || isBorder(px + 1, py));
  };
  std::vector<std::pair<int64_t, int64_t>> stack{{seedX, seedY}};
  while (!stack.empty()) {
    auto [px, py] = stack.back();
    stack.pop_back();
    if (!open(px, py)) continue;
    int64_t l = px, r = px;
    while (l > clip_.left && open(l - 1, py)) --l;
    while (r < clip_.right && open(r + 1, py)) ++r;
    for (int64_t i = l; i <= r; ++i) at(i, py) = 1;
    for (int64_t i = l; i <= r; ++i)
      if (i != clip_.right || py != clip_.bottom)
        pixels_[size_t(py * width_ + i)] = fillPixel(i, py);
    for (int64_t ny : {py - 1, py + 1}) {
      if (ny < clip_.top || ny > clip_.bottom) continue;
      for (int64_t i = l; i <= r; ++i)
        if (open(i, ny) && (i == l || !open(i - 1, ny)) && !walledIn(i, ny))
          stack.emplace_back(i, ny);
    }
  }
}

}  // namespace pc
