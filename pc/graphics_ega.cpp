#include "pc/graphics_ega.h"

#include <array>
#include <bit>
#include <cstring>

#include "pc/graphics_canvas.h"

namespace pc {
namespace {

constexpr uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5, kGcIndex = 0x3CE, kGcData = 0x3CF;
constexpr uint8_t kMapMaskIndex = 2;

uint8_t aluOp(uint8_t function, uint8_t data, uint8_t latch) {
  switch (function) {
    case 1: return uint8_t(data & latch);
    case 2: return uint8_t(data | latch);
    case 3: return uint8_t(data ^ latch);
    default: return data;
  }
}

// Eight pixels of the frame buffer (one byte each, the leftmost first) as one
// word: plane bits move between a byte of video memory and the eight pixels
// with a multiply and a table instead of a loop per pixel.
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kLowBits = 0x0101010101010101ull;

// Byte i of the result is bit 7 - i of b.
constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (0x80 >> i)) t[size_t(b)] |= uint64_t(1) << (8 * i);
  return t;
}();

// Bit 7 - i of the result is bit 0 of byte i of x (x holds only those bits).
uint8_t gather(uint64_t x) { return uint8_t((x * 0x8040201008040201ull) >> 56); }

uint64_t load(const uint8_t* px) {
  uint64_t v;
  std::memcpy(&v, px, 8);
  return v;
}

uint8_t rotateRight(uint8_t v, int n) {
  n &= 7;
  return n ? uint8_t((v >> n) | (v << (8 - n))) : v;
}

}  // namespace

void EgaPlanes::reset() {
  seqIndex_ = gcIndex_ = 0;
  mapMask_ = 0x0F;
  std::memset(gc_, 0, sizeof gc_);
  gc_[kColorDontCare] = 0x0F;
  gc_[kBitMask] = 0xFF;
  std::memset(latch_, 0, sizeof latch_);
}

bool EgaPlanes::inMemory(uint32_t offset) const {
  return offset < uint32_t(canvas_.width() / 8) * uint32_t(canvas_.height());
}

void EgaPlanes::loadLatches(uint32_t offset) {
  uint64_t v = load(canvas_.pixels() + size_t(offset) * 8);
  for (int plane = 0; plane < 4; ++plane) latch_[plane] = gather((v >> plane) & kLowBits);
}

uint8_t EgaPlanes::read(uint32_t offset) {
  if (!inMemory(offset)) return 0;
  loadLatches(offset);
  if (!(gc_[kMode] & 0x08)) return latch_[gc_[kReadMap] & 3];
  // Read mode 1: a set bit for each pixel that matches the colour compare
  // register in the planes that colour don't care selects.
  uint8_t match = 0xFF;
  for (int plane = 0; plane < 4; ++plane) {
    if (!((gc_[kColorDontCare] >> plane) & 1)) continue;
    uint8_t want = (gc_[kColorCompare] >> plane) & 1 ? 0xFF : 0x00;
    match &= uint8_t(~(latch_[plane] ^ want));
  }
  return match;
}

void EgaPlanes::write(uint32_t offset, uint8_t value) {
  if (!inMemory(offset)) return;
  int mode = gc_[kMode] & 3;
  uint8_t function = (gc_[kDataRotate] >> 3) & 3;
  uint8_t rotated = rotateRight(value, gc_[kDataRotate] & 7);
  uint8_t mask = gc_[kBitMask];
  uint8_t planes[4];
  for (int plane = 0; plane < 4; ++plane) {
    bool setReset = (gc_[kSetReset] >> plane) & 1;
    uint8_t data;
    switch (mode) {
      case 1:
        planes[plane] = latch_[plane];
        continue;
      case 2:
        data = (value >> plane) & 1 ? 0xFF : 0x00;
        break;
      case 3:
        data = setReset ? 0xFF : 0x00;
        break;
      default:
        data = (gc_[kEnableSetReset] >> plane) & 1 ? (setReset ? 0xFF : 0x00) : rotated;
        break;
    }
    uint8_t m = mode == 3 ? uint8_t(mask & rotated) : mask;
    planes[plane] = uint8_t((aluOp(function, data, latch_[plane]) & m) | (latch_[plane] & ~m));
  }
  uint8_t* px = canvas_.pixels() + size_t(offset) * 8;
  uint64_t v = load(px) & (kLowBits * uint64_t(~mapMask_ & 0x0F));
  for (int plane = 0; plane < 4; ++plane)
    if ((mapMask_ >> plane) & 1) v |= kSpread[planes[plane]] << plane;
  std::memcpy(px, &v, 8);
}

uint8_t EgaPlanes::in(uint16_t port) {
  switch (port) {
    case kSeqIndex: return seqIndex_;
    case kSeqData: return seqIndex_ == kMapMaskIndex ? mapMask_ : 0;
    case kGcIndex: return gcIndex_;
    case kGcData: return gcIndex_ < kRegisters ? gc_[gcIndex_] : 0;
    default: return 0xFF;
  }
}

void EgaPlanes::out(uint16_t port, uint8_t value) {
  switch (port) {
    case kSeqIndex: seqIndex_ = value; break;
    case kSeqData:
      if (seqIndex_ == kMapMaskIndex) mapMask_ = value & 0x0F;
      break;
    case kGcIndex: gcIndex_ = value; break;
    case kGcData:
      if (gcIndex_ < kRegisters) gc_[gcIndex_] = value;
      break;
  }
}

}  // namespace pc
