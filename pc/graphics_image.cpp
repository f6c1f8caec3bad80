// Images in the EGA layout: width - 1 and height - 1 as 16-bit words, then per
// scan line four plane rows of (width + 7) / 8 bytes, plane 3 first, most
// significant bit leftmost; two spare bytes end an image of imageSize bytes.
#include <algorithm>
#include <cstring>

#include "pc/graphics_canvas.h"
#include "pc/graphics_pixel_words.h"

namespace pc {
namespace {

constexpr int64_t kImageLimit = 65536;
constexpr int64_t kHeaderBytes = 4;
constexpr int64_t kSpareBytes = 2;

// Bytes of an image of w x h pixels, or -1 when it cannot be one.
int64_t imageBytes(int64_t w, int64_t h) {
  if (w < 1 || h < 1 || w > 0x10000 || h > 0x10000) return -1;
  int64_t size = 4 * h * ((w + 7) / 8) + kHeaderBytes + kSpareBytes;
  return size >= kImageLimit ? -1 : size;
}

// A put mode's result for one pixel (T = uint8_t) or eight (uint64_t).
template <class T>
T combine(int mode, T screen, T image, T white) {
  switch (mode) {
    case COPY_PUT: return image;
    case XOR_PUT: return screen ^ image;
    case OR_PUT: return screen | image;
    case AND_PUT: return screen & image;
    default: return T(~image & white);
  }
}

// Eight pixels as their four plane bytes, plane 3 first, rowBytes apart.
inline void planeBytes(uint64_t word, uint8_t* planes, int64_t rowBytes) {
  planes[0] = pixels::planeByte(word, 3);
  planes[rowBytes] = pixels::planeByte(word, 2);
  planes[2 * rowBytes] = pixels::planeByte(word, 1);
  planes[3 * rowBytes] = pixels::planeByte(word, 0);
}

// One scan line of whole bytes: the pixels are not the image, so the loop
// needs no run-time check for overlap before its first byte.
[[gnu::noinline]] void planeRows(const uint8_t* __restrict from, uint8_t* __restrict planes, int64_t rowBytes) {
  for (int64_t k = 0; k < rowBytes; ++k) planeBytes(pixels::load(from + 8 * k), planes + k, rowBytes);
}

// The rows of an image that is not whole bytes wide or not wholly on the
// screen: eight pixels at once where they can be, the rest pixel by pixel
// from nothing.
[[gnu::noinline]] void getClippedImage(const uint8_t* pixels, int64_t width, int64_t height, int64_t x0, int64_t y0, int64_t w,
                     int64_t h, uint8_t* p) {
  int64_t rowBytes = (w + 7) / 8;
  std::memset(p, 0, size_t(4 * h * rowBytes));
  for (int64_t row = 0; row < h; ++row, p += 4 * rowBytes) {
    int64_t py = y0 + row;
    if (py < 0 || py >= height) continue;
    for (int64_t k = 0; k < rowBytes; ++k) {
      int64_t px = x0 + 8 * k;
      if (8 * k + 8 <= w && px >= 0 && px + 8 <= width) {
        planeBytes(pixels::load(&pixels[size_t(py * width + px)]), p + k, rowBytes);
        continue;
      }
      for (int64_t col = 8 * k; col < std::min(w, 8 * k + 8); ++col, ++px) {
        if (px < 0 || px >= width) continue;
        uint8_t c = pixels[size_t(py * width + px)];
        uint8_t bit = uint8_t(0x80 >> (col & 7));
        for (int plane = 0; plane < 4; ++plane)
          if ((c >> plane) & 1) p[(3 - plane) * rowBytes + k] |= bit;
      }
    }
  }
}

}  // namespace

unsigned Canvas::imageSize(int left, int top, int right, int bottom) {
  int64_t size = imageBytes(std::abs(int64_t(right) - left) + 1, std::abs(int64_t(bottom) - top) + 1);
  if (size < 0) {
    refuse();
    return 0xFFFF;
  }
  return unsigned(size);
}

void Canvas::getImage(int left, int top, int right, int bottom, void* bitmap, size_t capacity) {
  int64_t l = std::min(left, right), t = std::min(top, bottom);
  int64_t w = std::max(left, right) - l + 1, h = std::max(top, bottom) - t + 1;
  int64_t size = imageBytes(w, h);
  if (!bitmap || size < 0 || size_t(size) > capacity) {
    refuse();
    return;
  }
  auto* out = static_cast<uint8_t*>(bitmap);
  out[0] = uint8_t(w - 1);
  out[1] = uint8_t((w - 1) >> 8);
  out[2] = uint8_t(h - 1);
  out[3] = uint8_t((h - 1) >> 8);
  out[size - 2] = out[size - 1] = 0;
  int64_t x0 = sx(int(l)), y0 = sy(int(t));
  uint8_t* p = out + kHeaderBytes;
  if (w % 8 != 0 || x0 < 0 || x0 + w > width_ || y0 < 0 || y0 + h > height_) {
    getClippedImage(pixels_.data(), width_, height_, x0, y0, w, h, p);
    return;
  }
  int64_t rowBytes = w / 8;
  const uint8_t* from = &pixels_[size_t(y0 * width_ + x0)];
  for (int64_t row = 0; row < h; ++row, p += 4 * rowBytes, from += width_) planeRows(from, p, rowBytes);
}

void Canvas::putImage(int left, int top, const void* bitmap, size_t size, int mode) {
  if (!bitmap || size < size_t(kHeaderBytes) || mode < COPY_PUT || mode > NOT_PUT) {
    refuse();
    return;
  }
  auto* in = static_cast<const uint8_t*>(bitmap);
  int64_t w = (in[0] | (in[1] << 8)) + 1, h = (in[2] | (in[3] << 8)) + 1;
  int64_t rowBytes = (w + 7) / 8;
  if (size_t(kHeaderBytes + 4 * h * rowBytes) > size) {
    refuse();
    return;
  }
  int64_t x0 = sx(left), y0 = sy(top);
  // Only the part inside the clip rectangle is visited.
  int64_t firstRow = std::max<int64_t>(0, clip_.top - y0), lastRow = std::min(h - 1, clip_.bottom - y0);
  int64_t firstCol = std::max<int64_t>(0, clip_.left - x0), lastCol = std::min(w - 1, clip_.right - x0);
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    const uint8_t* p = in + kHeaderBytes + row * 4 * rowBytes;
    int64_t base = (y0 + row) * width_ + x0;
    for (int64_t col = firstCol; col <= lastCol;) {
      if ((col & 7) == 0 && col + 7 <= lastCol) {
        // Eight pixels at once.
        uint64_t c = 0;
        for (int plane = 0; plane < 4; ++plane) c |= pixels::kSpread[p[(3 - plane) * rowBytes + col / 8]] << plane;
        uint8_t* d = &pixels_[size_t(base + col)];
        pixels::store(d, combine(mode, pixels::load(d), c, pixels::kLowBits * 15));
        col += 8;
        continue;
      }
      uint8_t bit = uint8_t(0x80 >> (col & 7)), c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (p[(3 - plane) * rowBytes + col / 8] & bit) c |= uint8_t(1 << plane);
      uint8_t& d = pixels_[size_t(base + col)];
      d = combine<uint8_t>(mode, d, c, 15);
      ++col;
    }
  }
}

}  // namespace pc
