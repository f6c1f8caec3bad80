// Eight pixels of a frame buffer of colour indexes (one byte each, the
// leftmost first) as one 64-bit word, and the plane bytes of EGA memory and
// images: bits move between the two with a table and a multiply instead of a
// loop per pixel.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pc::pixels {

static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kLowBits = 0x0101010101010101ull;

// Byte i of the result is bit 7 - i of b.
inline constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (0x80 >> i)) t[size_t(b)] |= uint64_t(1) << (8 * i);
  return t;
}();

// Byte i of the result is FFh where bit 7 - i of b is set, else 0.
inline constexpr std::array<uint64_t, 256> kSpreadMask = [] {
  std::array<uint64_t, 256> t{};
  for (size_t b = 0; b < 256; ++b) t[b] = kSpread[b] * 0xFF;
  return t;
}();

// Bit 7 - i of the result is bit 0 of byte i of x (x holds only those bits).
inline uint8_t gather(uint64_t x) { return uint8_t((x * 0x8040201008040201ull) >> 56); }

// The bits of one plane of eight pixels as a byte, bit 7 leftmost.
inline uint8_t planeByte(uint64_t word, int plane) { return gather((word >> plane) & kLowBits); }

inline uint64_t load(const uint8_t* px) {
  uint64_t v;
  std::memcpy(&v, px, 8);
  return v;
}
inline void store(uint8_t* px, uint64_t v) { std::memcpy(px, &v, 8); }

}  // namespace pc::pixels
