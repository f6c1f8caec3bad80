// State, viewport, pixels, lines, rectangles and bars.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/graphics_canvas.h"
#include "pc/graphics_pixel_words.h"

namespace pc {
namespace {

// Predefined fills, top row first, most significant bit leftmost.
constexpr uint8_t kFillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
};

// Solid, dotted, centre, dashed; applied from bit 0 (the first pixel) up.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

}  // namespace

// Bits 2, 1, 0 give red, green and blue at AAh, and bits 5, 4, 3 add 55h to the same three, so
// both together reach FFh. Value 14h has bits 2 and 4 set: red AAh, green 55h, blue 0, which is
// brown.
void egaRgb(uint8_t value, uint8_t rgb[3]) {
  for (int c = 0; c < 3; ++c) {
    int bit = 2 - c;  // red, green, blue
    rgb[c] = uint8_t(((value >> bit) & 1) * 0xAA + ((value >> (bit + 3)) & 1) * 0x55);
  }
}

// Sizes below 1 are raised to 1, so the pixel buffer is never empty. It is sized from width_ and
// height_, which therefore have to be initialised before it.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(size_t(width_) * size_t(height_), 0) {
  defaults();
}

// Resets the drawing state and leaves the pixels alone; clearing them is up to clearScreen.
void Canvas::defaults() {
  view_ = clip_ = {0, 0, width_ - 1, height_ - 1};
  clipOn_ = true;
  cpX_ = cpY_ = 0;
  color_ = 15;
  bkColor_ = 0;
  thickness_ = NORM_WIDTH;
  linePattern_ = kLinePatterns[SOLID_LINE];
  fillColor_ = 15;
  std::memcpy(fillRows_, kFillPatterns[SOLID_FILL], 8);
  writeMode_ = COPY_PUT;
  font_ = DEFAULT_FONT;
  direction_ = HORIZ_DIR;
  charSize_ = 1;
  justifyH_ = LEFT_TEXT;
  justifyV_ = TOP_TEXT;
  for (int i = 0; i < 16; ++i) {
    palette_[i] = kDefaultPalette[i];
    // rgb_ is derived from palette_, so whoever changes an entry has to convert it again, as
    // setPalette does.
    egaRgb(palette_[i], rgb_[i]);
  }
  result_ = grOk;
}

int Canvas::result() {
  int r = result_;
  result_ = grOk;
  return r;
}

// ---- Viewport and position ----

void Canvas::setViewport(int left, int top, int right, int bottom, bool clip) {
  // Everything is checked before anything is stored, so a refused call keeps the old viewport and
  // position. Equal corners pass and give a viewport one pixel wide or high.
  if (left < 0 || top < 0 || right >= width_ || bottom >= height_ || left > right ||
      top > bottom) {
    refuse();
    return;
  }
  view_ = {left, top, right, bottom};
  clipOn_ = clip;
  // Without clipping the limit is still the screen. The drawing code indexes pixels_ after testing
  // against clip_ alone, so clip_ must never reach beyond the buffer.
  clip_ = clip ? view_ : Rect{0, 0, width_ - 1, height_ - 1};
  cpX_ = cpY_ = 0;
}

void Canvas::clearViewport() {
  // Works on view_ and not clip_: with clipping off, clip_ is the whole screen, but only the
  // viewport is to be cleared.
  for (int64_t y = view_.top; y <= view_.bottom; ++y)
    std::memset(&pixels_[size_t(y * width_ + view_.left)], bkColor_,
                size_t(view_.right - view_.left + 1));
  cpX_ = cpY_ = 0;
}

// Writes colour index 0, whatever the background colour is.
void Canvas::clearScreen() { std::fill(pixels_.begin(), pixels_.end(), uint8_t(0)); }

// The position is kept relative to the viewport and may lie off the screen; clipping happens when
// something is drawn.
void Canvas::moveTo(int x, int y) {
  cpX_ = x;
  cpY_ = y;
}

void Canvas::lineTo(int x, int y) {
  styledLine(sx(cpX_), sy(cpY_), sx(x), sy(y));
  moveTo(x, y);
}

// ---- Pixels ----

void Canvas::plot(int64_t x, int64_t y, uint8_t color, int mode) {
  // Coordinates are 64-bit, so adding the viewport's origin to an extreme int does not overflow
  // before this test. The test is what keeps the index below inside the buffer.
  if (!inClip(x, y)) return;
  uint8_t& p = pixels_[size_t(y * width_ + x)];
  p = mode == XOR_PUT ? uint8_t(p ^ color) : color;
}

void Canvas::plotOutline(int64_t x, int64_t y) { plot(x, y, color_, writeMode_); }

// Always copies, whatever the write mode, and keeps the low four bits of the colour: 17 draws as
// 1.
void Canvas::putPixel(int x, int y, int color) { plot(sx(x), sy(y), uint8_t(color & 15), COPY_PUT); }

int Canvas::getPixel(int x, int y) const {
  int64_t px = sx(x), py = sy(y);
  // Tested against the screen and not clip_, so pixels outside the viewport can be read.
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return 0;
  return pixels_[size_t(py * width_ + px)];
}

uint8_t Canvas::fillPixel(int64_t x, int64_t y) const {
  // The pattern is anchored to the screen, not to the shape, so neighbouring fills join without a
  // seam. Clear bits paint the background colour; they are not transparent.
  return (fillRows_[y & 7] >> (7 - (x & 7))) & 1 ? fillColor_ : bkColor_;
}

// Fills x0 to x1 inclusive, in screen coordinates. It clips for itself, so callers may pass ends
// that lie outside.
void Canvas::fillSpan(int64_t y, int64_t x0, int64_t x1) {
  if (y < clip_.top || y > clip_.bottom) return;
  x0 = std::max(x0, clip_.left);
  x1 = std::min(x1, clip_.right);
  if (x0 > x1) return;
  uint8_t* row = &pixels_[size_t(y * width_)];
  uint8_t bits = fillRows_[y & 7];
  // A row of equal bits has one colour throughout. LINE_FILL, for one, alternates two rows of FFh
  // with two of 00h and always ends here.
  if (bits == 0x00 || bits == 0xFF) {
    std::memset(row + x0, bits ? fillColor_ : bkColor_, size_t(x1 - x0 + 1));
    return;
  }
  uint8_t colours[8];
  // Works out the eight colours once, leftmost first, with the same phase as fillPixel: CCh gives
  // two fill pixels, two background, and so on.
  for (int i = 0; i < 8; ++i) colours[i] = (bits >> (7 - i)) & 1 ? fillColor_ : bkColor_;
  for (int64_t x = x0; x <= x1; ++x) row[x] = colours[x & 7];
}

// ---- Lines ----

void Canvas::thinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t pattern) {
  if (y0 != y1 || pattern != 0xFFFF) {
    steppedLine(x0, y0, x1, y1, pattern);
    return;
  }
  // A solid row, as the text cursor is: the span inside the clip rectangle.
  if (y0 < clip_.top || y0 > clip_.bottom) return;
  // The ends may come in either order. That is harmless here only because a solid pattern looks
  // the same from both sides.
  int64_t left = std::max(std::min(x0, x1), clip_.left), right = std::min(std::max(x0, x1), clip_.right);
  if (left > right) return;
  uint8_t* row = pixels_.data() + size_t(y0 * width_);
  uint8_t color = color_;
  if (writeMode_ == XOR_PUT) {
    for (int64_t x = left; x <= right; ++x) row[x] = uint8_t(row[x] ^ color);
    return;
  }
  // Eight pixels at a time: a text cursor's row is one store.
  int64_t x = left;
  // Runs while eight whole pixels remain, so no store passes right. From 0 to 9 it stores 0-7
  // once, and the loop after it writes 8 and 9.
  for (; x + 8 <= right + 1; x += 8) pixels::store(row + x, pixels::kLowBits * color);
  for (; x <= right; ++x) row[x] = color;
}

// Every pixel stepLine visits is inside the clip rectangle.
void Canvas::steppedLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t pattern) {
  uint8_t* pixels = pixels_.data();
  uint8_t color = color_;
  bool xor_ = writeMode_ == XOR_PUT;
  stepLine(x0, y0, x1, y1, clip_, [&](int64_t x, int64_t y, int64_t step) {
    // Bit 0 belongs to step 0 and the pattern repeats every 16 steps. With CCCCh, steps 0 and 1
    // are skipped and steps 2 and 3 drawn.
    if (!((pattern >> (step & 15)) & 1)) return;
    uint8_t& p = pixels[size_t(y * width_ + x)];
    p = xor_ ? uint8_t(p ^ color) : color;
  });
}

void Canvas::styledLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  thinLine(x0, y0, x1, y1, linePattern_);
  if (thickness_ != THICK_WIDTH) return;
  // A thick line is three thin ones, set apart across its longer direction so that they lie side
  // by side. From (0, 0) to (10, 4) the copies are at y - 1 and y + 1; a line steeper than 45
  // degrees gets them at x - 1 and x + 1.
  if (std::abs(x1 - x0) >= std::abs(y1 - y0)) {
    thinLine(x0, y0 - 1, x1, y1 - 1, linePattern_);
    thinLine(x0, y0 + 1, x1, y1 + 1, linePattern_);
  } else {
    thinLine(x0 - 1, y0, x1 - 1, y1, linePattern_);
    thinLine(x0 + 1, y0, x1 + 1, y1, linePattern_);
  }
}

void Canvas::line(int x0, int y0, int x1, int y1) { styledLine(sx(x0), sy(y0), sx(x1), sy(y1)); }

// Sides that do not overlap, so an XOR rectangle drawn twice is gone again.
void Canvas::rectangle(int left, int top, int right, int bottom) {
  int64_t l = sx(std::min(left, right)), r = sx(std::max(left, right));
  int64_t t = sy(std::min(top, bottom)), b = sy(std::max(top, bottom));
  styledLine(l, t, r, t);
  // One row high: the top side is the whole figure, and drawing it again would cancel it under
  // XOR.
  if (b == t) return;
  styledLine(l, b, r, b);
  if (b - t < 2) return;
  // The corners belong to the top and bottom sides. With t = 10 and b = 13 the uprights cover rows
  // 11 and 12 only.
  styledLine(l, t + 1, l, b - 1);
  if (r != l) styledLine(r, t + 1, r, b - 1);
}

void Canvas::bar(int left, int top, int right, int bottom) {
  int64_t l = sx(std::min(left, right)), r = sx(std::max(left, right));
  // Rows are cut to the clip rectangle before the loop, so a bar with huge coordinates takes no
  // more passes than there are rows on the screen. fillSpan cuts the columns.
  int64_t t = std::max(sy(std::min(top, bottom)), clip_.top);
  int64_t b = std::min(sy(std::max(top, bottom)), clip_.bottom);
  for (int64_t y = t; y <= b; ++y) fillSpan(y, l, r);
}

void Canvas::drawPoly(int numPoints, const int* points) {
  // n points give n - 1 segments and the figure is not closed. With fewer than two points nothing
  // is drawn and points is not read.
  for (int i = 0; i + 1 < numPoints; ++i)
    styledLine(sx(points[2 * i]), sy(points[2 * i + 1]), sx(points[2 * i + 2]),
               sy(points[2 * i + 3]));
}

// ---- Palette ----

void Canvas::setPalette(int entry, int value) {
  if (entry < 0 || entry > 15 || value < 0 || value > 63) {
    refuse();
    return;
  }
  palette_[entry] = uint8_t(value);
  egaRgb(palette_[entry], rgb_[entry]);
}

void Canvas::setAllPalette(const PALETTETYPE& palette) {
  // Values above 63 are skipped here because setPalette would refuse them and set an error. The
  // size field is not consulted.
  for (int i = 0; i < 16; ++i)
    if (palette.colors[i] <= 63) setPalette(i, palette.colors[i]);
}

PALETTETYPE Canvas::palette() const {
  PALETTETYPE p{};
  p.size = 16;
  std::memcpy(p.colors, palette_, 16);
  return p;
}

// ---- Styles ----

void Canvas::setLineStyle(int style, unsigned pattern, int thickness) {
  if (style < SOLID_LINE || style > USERBIT_LINE ||
      (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    refuse();
    return;
  }
  thickness_ = thickness;
  // The pattern argument counts only for USERBIT_LINE, and only its low 16 bits.
  linePattern_ = style == USERBIT_LINE ? uint16_t(pattern) : kLinePatterns[style];
}

void Canvas::setFillStyle(int pattern, int color) {
  // USER_FILL is refused because the table ends at pattern 11; a pattern of one's own comes in
  // through setFillPattern.
  if (pattern < EMPTY_FILL || pattern >= USER_FILL) {
    refuse();
    return;
  }
  fillColor_ = uint8_t(color & 15);
  std::memcpy(fillRows_, kFillPatterns[pattern], 8);
}

void Canvas::setFillPattern(const uint8_t* pattern, int color) {
  if (!pattern) {
    refuse();
    return;
  }
  // Eight bytes are copied, so the caller's array must hold that many but need not outlive the
  // call.
  std::memcpy(fillRows_, pattern, 8);
  fillColor_ = uint8_t(color & 15);
}

void Canvas::setWriteMode(int mode) {
  // The pixel code tests only for XOR_PUT and treats any other mode as a copy, so the remaining
  // put modes are kept out here.
  if (mode != COPY_PUT && mode != XOR_PUT) {
    refuse();
    return;
  }
  writeMode_ = mode;
}

}  // namespace pc
