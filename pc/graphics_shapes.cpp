// Circles, arcs, ellipses, pie slices, sectors and polygons.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pc/graphics_canvas.h"

namespace pc {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The angle range of an arc, in degrees from three o'clock counter-clockwise.
struct Angles {
  bool whole;
  double start, end;  // start in [0, 360), end in [start, start + 360)

  Angles(int startAngle, int endAngle) {
    int64_t s = startAngle, e = endAngle;
    int64_t s0 = ((s % 360) + 360) % 360, e0 = ((e % 360) + 360) % 360;
    whole = e - s >= 360 || (s0 == e0 && s != e);
    start = double(s0);
    end = double(e0 < s0 ? e0 + 360 : e0);
  }
  bool contains(double t) const {
    return whole || (t >= start && t <= end) || (t + 360 >= start && t + 360 <= end);
  }
};

// Half-width of the ellipse on the row dy rows from its centre; -1 past it.
int64_t halfWidth(int64_t rx, int64_t ry, int64_t dy) {
  dy = std::abs(dy);
  if (dy > ry) return -1;
  if (ry == 0) return rx;
  double f = double(dy) / double(ry);
  return int64_t(std::floor(double(rx) * std::sqrt(std::max(0.0, 1.0 - f * f)) + 0.5));
}

// Where the ellipse's edge is at height t (in rows from the centre), rounded:
// the outline of a row runs between its edges half a row above and below.
int64_t edgeX(int64_t rx, int64_t ry, double t) {
  if (t <= 0) return rx;
  if (t >= double(ry)) return 0;
  double f = t / double(ry);
  return int64_t(std::floor(double(rx) * std::sqrt(1.0 - f * f) + 0.5));
}

// The parametric angle of a pixel relative to the centre, so that the ends of
// an arc meet the radii drawn to (rx cos a, -ry sin a).
double pixelAngle(int64_t dx, int64_t dy, int64_t rx, int64_t ry) {
  double t = std::atan2(-double(dy) * double(std::max<int64_t>(rx, 1)),
                        double(dx) * double(std::max<int64_t>(ry, 1))) * 180.0 / kPi;
  return t < 0 ? t + 360 : t;
}

int64_t verticalRadius(int radius) { return std::abs(int64_t(radius)) * 7750 / 10000; }

}  // namespace

void Canvas::drawOutline(const Points& points) {
  Points all;
  if (thickness_ == THICK_WIDTH) {
    static constexpr int kAround[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (auto [x, y] : points)
      for (auto& d : kAround) all.emplace_back(x + d[0], y + d[1]);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
  }
  for (auto [x, y] : thickness_ == THICK_WIDTH ? all : points) plotOutline(x, y);
}

// Every elliptical shape: the outline of the arc between the angles, and for
// the filled ones the area inside it (a sector when the arc is not whole),
// with the two radii when asked. Only rows and columns inside the clip
// rectangle are visited.
void Canvas::ellipseShape(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius,
                          bool filled, bool radii) {
  int64_t cx = sx(x), cy = sy(y);
  int64_t rx = std::abs(int64_t(xRadius)), ry = std::abs(int64_t(yRadius));
  Angles angles(startAngle, endAngle);
  int64_t top = std::max(-ry, clip_.top - cy), bottom = std::min(ry, clip_.bottom - cy);
  int64_t left = clip_.left - cx, right = clip_.right - cx;

  if (filled) {
    for (int64_t dy = top; dy <= bottom; ++dy) {
      int64_t w = halfWidth(rx, ry, dy);
      if (angles.whole) {
        fillSpan(cy + dy, cx - w, cx + w);
        continue;
      }
      for (int64_t dx = std::max(-w, left); dx <= std::min(w, right); ++dx)
        if ((dx == 0 && dy == 0) || angles.contains(pixelAngle(dx, dy, rx, ry)))
          plot(cx + dx, cy + dy, fillPixel(cx + dx, cy + dy), COPY_PUT);
    }
  }

  // Thick outlines reach one pixel further.
  int64_t margin = thickness_ == THICK_WIDTH ? 1 : 0;
  Points outline;
  for (int64_t dy = std::max(-ry, top - margin); dy <= std::min(ry, bottom + margin); ++dy) {
    double a = double(std::abs(dy));
    int64_t outer = edgeX(rx, ry, a - 0.5), inner = edgeX(rx, ry, a + 0.5);
    auto add = [&](int64_t dx) {
      if (angles.whole || angles.contains(pixelAngle(dx, dy, rx, ry)))
        outline.emplace_back(cx + dx, cy + dy);
    };
    // The right half, then the mirrored left half without the centre column.
    for (int64_t dx = std::max({inner, left - margin, int64_t(0)});
         dx <= std::min(outer, right + margin); ++dx)
      add(dx);
    for (int64_t dx = std::max({inner, -(right + margin), int64_t(1)});
         dx <= std::min(outer, margin - left); ++dx)
      add(-dx);
  }
  drawOutline(outline);

  if (radii && !angles.whole) {
    uint16_t pattern = linePattern_;
    linePattern_ = 0xFFFF;
    for (double a : {angles.start, angles.end}) {
      double r = a * kPi / 180.0;
      int64_t ex = cx + int64_t(std::lround(double(rx) * std::cos(r)));
      int64_t ey = cy - int64_t(std::lround(double(ry) * std::sin(r)));
      styledLine(cx, cy, ex, ey);
    }
    linePattern_ = pattern;
  }
}

void Canvas::circle(int x, int y, int radius) {
  ellipseShape(x, y, 0, 360, std::abs(radius), int(verticalRadius(radius)), false, false);
}

void Canvas::arc(int x, int y, int startAngle, int endAngle, int radius) {
  ellipseShape(x, y, startAngle, endAngle, std::abs(radius), int(verticalRadius(radius)), false,
               false);
}

void Canvas::ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  ellipseShape(x, y, startAngle, endAngle, xRadius, yRadius, false, false);
}

void Canvas::pieSlice(int x, int y, int startAngle, int endAngle, int radius) {
  ellipseShape(x, y, startAngle, endAngle, std::abs(radius), int(verticalRadius(radius)), true,
               true);
}

void Canvas::sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  ellipseShape(x, y, startAngle, endAngle, xRadius, yRadius, true, true);
}

void Canvas::fillEllipse(int x, int y, int xRadius, int yRadius) {
  ellipseShape(x, y, 0, 360, xRadius, yRadius, true, false);
}

// Even-odd scan lines through the pixel rows, then the closed outline.
void Canvas::fillPoly(int numPoints, const int* points) {
  if (numPoints < 2) return;
  std::vector<std::pair<int64_t, int64_t>> v;
  for (int i = 0; i < numPoints; ++i) v.emplace_back(sx(points[2 * i]), sy(points[2 * i + 1]));
  int64_t top = v[0].second, bottom = v[0].second;
  for (auto& p : v) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  top = std::max(top, clip_.top);
  bottom = std::min(bottom, clip_.bottom);
  std::vector<double> crossings;
  for (int64_t y = top; y <= bottom; ++y) {
    crossings.clear();
    for (size_t i = 0; i < v.size(); ++i) {
      auto [xa, ya] = v[i];
      auto [xb, yb] = v[(i + 1) % v.size()];
      if (ya == yb || y < std::min(ya, yb) || y >= std::max(ya, yb)) continue;
      crossings.push_back(double(xa) + double(y - ya) * double(xb - xa) / double(yb - ya));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
      fillSpan(y, int64_t(std::ceil(crossings[i])), int64_t(std::floor(crossings[i + 1])));
  }
  for (size_t i = 0; i < v.size(); ++i) {
    auto [xa, ya] = v[i];
    auto [xb, yb] = v[(i + 1) % v.size()];
    styledLine(xa, ya, xb, yb);
  }
}

}  // namespace pc
