// Circles, arcs, ellipses, pie slices, sectors and polygons, drawn pixel for
// pixel as RIPterm 1.54's graphics library draws them:
// - a thin outline is walked one quadrant at a time, each step to the right,
//   diagonal or lower neighbour nearest the ellipse; an arc keeps the pixels
//   whose direction from the centre lies from its start point up to (not
//   including) its end point;
// - a thick circle or arc is a polygon through its points at every whole
//   degree, joined by thick lines;
// - a filled shape fills the inside of its thin outline; a pie slice fills
//   its wedge, reaching past the radii a little above the centre and keeping
//   short of them below it; thick filled shapes widen the thin outline by one
//   pixel each way.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "pc/graphics_canvas.h"

namespace pc {
namespace {

// round(65536 sin d) for d = 0..90 degrees.
constexpr int32_t kSine[91] = {
    0,     1144,  2287,  3430,  4572,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13626,
    14742, 15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607, 26656, 27697,
    28729, 29753, 30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348,
    41243, 42126, 42995, 43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461, 50203, 50931,
    51643, 52339, 53020, 53684, 54332, 54963, 55578, 56175, 56756, 57319, 57865, 58393, 58903,
    59396, 59870, 60326, 60764, 61183, 61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856,
    64104, 64332, 64540, 64729, 64898, 65048, 65177, 65287, 65376, 65446, 65496, 65526, 65536,
};
constexpr int64_t kUnit = 65536;

int64_t degrees(int64_t d) { return ((d % 360) + 360) % 360; }

int64_t sine(int64_t d) {
  d = degrees(d);
  if (d <= 90) return kSine[d];
  if (d <= 180) return kSine[180 - d];
  if (d <= 270) return -kSine[d - 180];
  return -kSine[360 - d];
}
int64_t cosine(int64_t d) { return sine(d + 90); }

using Wide = __int128;

Wide floorDiv(Wide n, Wide d) {  // d > 0
  Wide q = n / d;
  return q * d > n ? q - 1 : q;
}
Wide ceilDiv(Wide n, Wide d) { return -floorDiv(-n, d); }

// A direction from the centre, y up.
struct Vec {
  int64_t x, y;
};
Wide cross(Vec a, Vec b) { return Wide(a.x) * b.y - Wide(a.y) * b.x; }
Wide dot(Vec a, Vec b) { return Wide(a.x) * b.x + Wide(a.y) * b.y; }

// A point of the ellipse at a whole degree: its coordinates rounded down (the
// polygon of thick outlines, the radii of pie slices) or towards zero (the
// ends of thin arcs).
Vec ellipsePoint(int64_t rx, int64_t ry, int64_t d, bool towardZero) {
  Wide x = Wide(rx) * cosine(d), y = Wide(ry) * sine(d);
  if (towardZero) return {int64_t(x / kUnit), int64_t(y / kUnit)};
  return {int64_t(floorDiv(x, kUnit)), int64_t(floorDiv(y, kUnit))};
}

// An end point for a sweep: tiny radii can round it to the centre, which has
// no direction; then the unrounded point gives it.
Vec sweepEnd(int64_t rx, int64_t ry, int64_t d, bool towardZero) {
  Vec v = ellipsePoint(rx, ry, d, towardZero);
  if (v.x == 0 && v.y == 0)
    v = {std::max<int64_t>(rx, 1) * cosine(d), std::max<int64_t>(ry, 1) * sine(d)};
  return v;
}

// The range of distances from c of the coordinates lo..hi.
std::pair<int64_t, int64_t> distances(int64_t c, int64_t lo, int64_t hi) {
  if (c < lo) return {lo - c, hi - c};
  if (c > hi) return {c - hi, c - lo};
  return {0, std::max(c - lo, hi - c)};
}

// Quadrants walked from their start for shapes up to this size; bigger ones
// start where the ellipse enters the window.
constexpr int64_t kExactWalk = 1 << 16;

// Calls visit(x, y) for the outline pixels of one quadrant (x, y >= 0, y up)
// of the ellipse with radii a, b >= 1, walked from (0, b) to (a, 0): each step
// to whichever of the right, diagonal and lower neighbours makes
// |x^2 b^2 + y^2 a^2 - a^2 b^2| smallest, in that order on ties. Stops once
// the walk has left x <= xMax, y >= yMin.
template <class Visit>
void walkQuadrant(int64_t a, int64_t b, int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax,
                  Visit&& visit) {
  int64_t x = 0, y = b;
  if (a + b > kExactWalk) {
    long double top = std::min(b, yMax), f = top / b;
    long double atTop = a * std::sqrt(std::max(0.0L, 1 - f * f));
    if (atTop >= xMin) {
      x = int64_t(atTop);
      y = int64_t(top);
    } else {
      if (xMin > a) return;
      long double g = (long double)xMin / a;
      x = xMin;
      y = std::min(b, int64_t(std::ceil(b * std::sqrt(std::max(0.0L, 1 - g * g)))));
    }
  }
  Wide a2 = Wide(a) * a, b2 = Wide(b) * b;
  Wide f = Wide(x) * x * b2 + Wide(y) * y * a2 - a2 * b2;  // kept up to date step by step
  auto size = [](Wide v) { return v < 0 ? -v : v; };
  for (;;) {
    visit(x, y);
    if (x >= a && y <= 0) return;
    Wide right = f + (2 * Wide(x) + 1) * b2, down = (2 * Wide(y) - 1) * a2;
    bool canRight = x < a, canDown = y > 0;
    Wide best = 0;
    int move = -1;  // 0 right, 1 diagonal, 2 down
    if (canRight) {
      best = size(right);
      move = 0;
    }
    if (canRight && canDown && (move < 0 || size(right - down) < best)) {
      best = size(right - down);
      move = 1;
    }
    if (canDown && (move < 0 || size(f - down) < best)) move = 2;
    if (move != 2) {
      f = right;
      ++x;
    }
    if (move != 0) {
      f -= down;
      --y;
    }
    if (x > xMax || y < yMin) return;
  }
}

}  // namespace

// The angle range, in degrees counter-clockwise from three o'clock: from start
// (0-359) through sweep degrees (0-360).
struct Canvas::Angles {
  int64_t start, sweep;
  bool whole;

  Angles(int64_t s, int64_t e) {
    whole = e - s >= 360 || (degrees(s) == degrees(e) && s != e);
    start = degrees(s);
    sweep = whole ? 360 : degrees(e - s);
  }
  int64_t end() const { return start + sweep; }
  bool contains(int64_t d) const { return degrees(d - start) <= sweep; }
};

// The directions from one end point counter-clockwise up to, not including,
// the other; the first end point's own direction always belongs.
class Canvas::Sweep {
 public:
  Sweep(Vec from, Vec to) : from_(from), to_(to) {}
  bool contains(Vec p) const {
    if (cross(from_, p) == 0 && dot(from_, p) > 0) return true;
    int hp = half(p), ht = half(to_);
    return hp != ht ? hp < ht : cross(p, to_) > 0;
  }

 private:
  // 0 for the half turn that begins at from, 1 for the other.
  int half(Vec v) const {
    Wide c = cross(from_, v);
    return c > 0 || (c == 0 && dot(from_, v) > 0) ? 0 : 1;
  }
  Vec from_, to_;
};

void Canvas::plotPoints(Points& points) {
  if (writeMode_ == XOR_PUT) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
  }
  for (auto [x, y] : points) plotOutline(x, y);
}

void Canvas::linePoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool thick,
                        Points& out) const {
  auto add = [&](int64_t x, int64_t y, int64_t) { out.emplace_back(x, y); };
  stepLine(x0, y0, x1, y1, clip_, add);
  if (!thick) return;
  bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
  for (int64_t d : {-1, 1})
    stepLine(x0 + (xMajor ? 0 : d), y0 + (xMajor ? d : 0), x1 + (xMajor ? 0 : d),
             y1 + (xMajor ? d : 0), clip_, add);
}

// The thin outline's pixels inside the clip rectangle, of the whole ellipse or
// of the arc whose directions the sweep holds. Radii of 0 count as 1.
void Canvas::thinOutline(int64_t cx, int64_t cy, int64_t rx, int64_t ry, const Sweep* sweep,
                         Points& out) const {
  auto [xMin, xMax] = distances(cx, clip_.left, clip_.right);
  auto [yMin, yMax] = distances(cy, clip_.top, clip_.bottom);
  walkQuadrant(std::max<int64_t>(rx, 1), std::max<int64_t>(ry, 1), xMin, xMax, yMin, yMax,
               [&](int64_t x, int64_t y) {
                 for (int64_t sx : {1, -1})
                   for (int64_t sy : {1, -1}) {
                     if ((x == 0 && sx < 0) || (y == 0 && sy < 0)) continue;
                     int64_t px = cx + sx * x, py = cy - sy * y;
                     if (inClip(px, py) && (!sweep || sweep->contains({sx * x, sy * y})))
                       out.emplace_back(px, py);
                   }
               });
}

void Canvas::outlineShape(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  int64_t cx = sx(x), cy = sy(y);
  int64_t rx = std::abs(int64_t(xRadius)), ry = std::abs(int64_t(yRadius));
  Angles angles(startAngle, endAngle);
  Points points;
  if (thickness_ == THICK_WIDTH) {
    if (rx == 0 && ry == 0) return;
    // The polygon through the points at every whole degree.
    Vec last = ellipsePoint(rx, ry, angles.start, false);
    if (angles.sweep == 0)
      linePoints(cx + last.x, cy - last.y, cx + last.x, cy - last.y, true, points);
    for (int64_t d = angles.start + 1; d <= angles.end(); ++d) {
      Vec v = ellipsePoint(rx, ry, d, false);
      linePoints(cx + last.x, cy - last.y, cx + v.x, cy - v.y, true, points);
      last = v;
    }
  } else if (angles.whole) {
    thinOutline(cx, cy, rx, ry, nullptr, points);
  } else {
    Sweep sweep(sweepEnd(rx, ry, angles.start, true), sweepEnd(rx, ry, angles.end(), true));
    thinOutline(cx, cy, rx, ry, &sweep, points);
  }
  plotPoints(points);
}

// A pie slice's wedge on one row, v rows above the centre (y up): each run of
// the row whose directions lie between the two radii, its ends rounded
// outwards above the centre and to the pixels a half pixel inside below it,
// then kept within -w..w.
void Canvas::wedgeRow(int64_t cx, int64_t py, int64_t v, int64_t rx, int64_t ry,
                      const Angles& angles, int64_t w) {
  auto crossing = [&](int64_t d, bool lowEnd) {
    Wide n = Wide(v) * rx * cosine(d), den = Wide(ry) * sine(d);
    if (den < 0) {
      n = -n;
      den = -den;
    }
    if (v >= 0) return lowEnd ? floorDiv(n, den) : ceilDiv(n, den);
    return lowEnd ? ceilDiv(2 * n + den, 2 * den) : floorDiv(2 * n - den, 2 * den);
  };
  auto run = [&](Wide lo, Wide hi) {
    lo = std::max<Wide>(lo, -w);
    hi = std::min<Wide>(hi, w);
    if (lo <= hi) fillSpan(py, cx + int64_t(lo), cx + int64_t(hi));
  };
  Wide far = Wide(w) + 1;
  if (v == 0) {
    if (angles.contains(180)) run(-far, 0);
    if (angles.contains(0)) run(0, far);
    return;
  }
  // The row's directions run over 0-180 degrees above the centre (right to
  // left) and 180-360 below it (left to right).
  int64_t base = v > 0 ? 0 : 180;
  for (int64_t turn : {0, 360}) {
    int64_t lo = base + turn, hi = lo + 180;
    int64_t a = std::max(angles.start, lo), b = std::min(angles.end(), hi);
    if (a > b || (a == b && (a == lo || a == hi))) continue;
    if (v > 0)
      run(b >= hi ? -far : crossing(b, true), a <= lo ? far : crossing(a, false));
    else
      run(a <= lo ? -far : crossing(a, true), b >= hi ? far : crossing(b, false));
  }
}

void Canvas::filledShape(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius,
                         bool sector) {
  int64_t cx = sx(x), cy = sy(y);
  int64_t rx = std::abs(int64_t(xRadius)), ry = std::abs(int64_t(yRadius));
  // A slice whose start is past its end takes the angles the other way round.
  if (sector && startAngle > endAngle) std::swap(startAngle, endAngle);
  Angles angles(startAngle, endAngle);
  bool wedge = sector && !angles.whole;
  if (wedge && angles.sweep == 0) {
    plotOutline(cx, cy);
    return;
  }

  // The inside of the outline: on each row, the pixels short of its nearest
  // outline pixel.
  int64_t a = std::max<int64_t>(rx, 1), b = std::max<int64_t>(ry, 1);
  auto [xMin, xMax] = distances(cx, clip_.left, clip_.right);
  // Plain variables: the row walk's lambda captures them.
  int64_t yMin, yMax;
  std::tie(yMin, yMax) = distances(cy, clip_.top, clip_.bottom);
  yMax = std::min(yMax, b);
  if (yMin <= yMax) {
    std::vector<int64_t> inner(size_t(yMax - yMin + 1), -1);
    int64_t startRow = -1, lastRow = -1;
    walkQuadrant(a, b, xMin, xMax + 1, yMin, yMax, [&](int64_t qx, int64_t qy) {
      if (startRow < 0) startRow = qy;
      lastRow = qy;
      if (qy > yMax || qy < yMin) return;
      int64_t& in = inner[size_t(qy - yMin)];
      if (in < 0) in = qx;
    });
    for (int64_t qy = yMin; qy <= yMax; ++qy) {
      int64_t in = inner[size_t(qy - yMin)];
      // Rows the walk did not reach: above where it entered the window, or
      // below where it left it past the clip rectangle's far side.
      if (in < 0) in = startRow < 0 || qy > startRow ? 0 : xMax + 2;
      for (int64_t side : {1, -1}) {
        if (qy == 0 && side < 0) continue;
        int64_t py = cy - side * qy;
        if (py < clip_.top || py > clip_.bottom) continue;
        if (wedge)
          wedgeRow(cx, py, side * qy, a, b, angles, in - 1);
        else
          fillSpan(py, cx - in + 1, cx + in - 1);
      }
    }
  }

  Points arc;
  if (wedge) {
    Sweep sweep(sweepEnd(rx, ry, angles.start, false), sweepEnd(rx, ry, angles.end(), false));
    thinOutline(cx, cy, rx, ry, &sweep, arc);
  } else {
    thinOutline(cx, cy, rx, ry, nullptr, arc);
  }
  bool thick = thickness_ == THICK_WIDTH;
  Points points;
  if (thick) {
    static constexpr int kPen[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (auto [px, py] : arc)
      for (auto& d : kPen)
        if (inClip(px + d[0], py + d[1])) points.emplace_back(px + d[0], py + d[1]);
  } else {
    points = std::move(arc);
  }
  if (sector)
    for (int64_t d : {angles.start, angles.end()}) {
      Vec end = ellipsePoint(rx, ry, d, false);
      linePoints(cx, cy, cx + end.x, cy - end.y, thick, points);
    }
  plotPoints(points);
}

namespace {
int verticalRadius(int radius) { return int(std::abs(int64_t(radius)) * 7750 / 10000); }
}  // namespace

void Canvas::circle(int x, int y, int radius) {
  outlineShape(x, y, 0, 360, radius, verticalRadius(radius));
}

void Canvas::arc(int x, int y, int startAngle, int endAngle, int radius) {
  outlineShape(x, y, startAngle, endAngle, radius, verticalRadius(radius));
}

void Canvas::ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  outlineShape(x, y, startAngle, endAngle, xRadius, yRadius);
}

void Canvas::pieSlice(int x, int y, int startAngle, int endAngle, int radius) {
  filledShape(x, y, startAngle, endAngle, radius, verticalRadius(radius), true);
}

void Canvas::sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  filledShape(x, y, startAngle, endAngle, xRadius, yRadius, true);
}

void Canvas::fillEllipse(int x, int y, int xRadius, int yRadius) {
  filledShape(x, y, 0, 360, xRadius, yRadius, false);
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
      fillSpan(y, int64_t(std::floor(crossings[i])), int64_t(std::floor(crossings[i + 1])));
  }
  for (size_t i = 0; i < v.size(); ++i) {
    auto [xa, ya] = v[i];
    auto [xb, yb] = v[(i + 1) % v.size()];
    styledLine(xa, ya, xb, yb);
  }
}

}  // namespace pc
