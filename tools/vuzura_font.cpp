// The glyph tables of VUZURA.FNT from the console fonts.
#include "tools/vuzura_font.h"

#include <cstring>

namespace {

const uint8_t kFont8x8[256 * 8] = {
#include "pc/fonts/cp437_8x8.inc"
};
const uint8_t kFont8x14[256 * 14] = {
#include "pc/fonts/cp437_8x14.inc"
};

constexpr size_t kHeaderSize = 89;
constexpr char kHeader[] = "VUZURA.FNT: rezadi RIP text font, 8x8 7x8 8x14 7x14 16x14, code page 437\r\n\x1A";
static_assert(sizeof kHeader <= kHeaderSize);

// The 7-pixel tables keep bits 7-1. The console fonts leave their rightmost
// column empty except where a line or block runs through it, and those still
// reach the cell's new right edge, so box drawing keeps joining.
void narrow(std::vector<uint8_t>& out, const uint8_t* glyphs, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(uint8_t(glyphs[i] & 0xFE));
}

// Each pixel of an 8 x 14 glyph twice side by side: two bytes a row.
void widen(std::vector<uint8_t>& out, const uint8_t* glyphs, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    uint16_t wide = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (glyphs[i] & (1 << bit)) wide = uint16_t(wide | (3u << (2 * bit)));
    out.push_back(uint8_t(wide >> 8));
    out.push_back(uint8_t(wide));
  }
}

}  // namespace

std::vector<uint8_t> makeVuzuraFont() {
  std::vector<uint8_t> font(kHeaderSize, 0);
  std::memcpy(font.data(), kHeader, sizeof kHeader - 1);
  font.insert(font.end(), kFont8x8, kFont8x8 + sizeof kFont8x8);
  narrow(font, kFont8x8, sizeof kFont8x8);
  font.insert(font.end(), kFont8x14, kFont8x14 + sizeof kFont8x14);
  narrow(font, kFont8x14, sizeof kFont8x14);
  widen(font, kFont8x14, sizeof kFont8x14);
  return font;
}
