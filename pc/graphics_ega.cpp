#include "pc/graphics_ega.h"

#include <cstring>

#include "pc/graphics_canvas.h"
#include "pc/graphics_pixel_words.h"

namespace pc {

using namespace pixels;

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
  latchPixels_ = 0;
}

bool EgaPlanes::inMemory(uint32_t offset) const {
  return offset < uint32_t(canvas_.width() / 8) * uint32_t(canvas_.height());
}

void EgaPlanes::loadLatches(uint32_t offset) {
  latchPixels_ = load(canvas_.pixels() + size_t(offset) * 8);
}

uint8_t EgaPlanes::latch(int plane) const { return planeByte(latchPixels_, plane); }

uint8_t EgaPlanes::read(uint32_t offset) {
  if (!inMemory(offset)) return 0;
  loadLatches(offset);
  if (!(gc_[kMode] & 0x08)) return latch(gc_[kReadMap] & 3);
  // Read mode 1: a set bit for each pixel that matches the colour compare
  // register in the planes that colour don't care selects.
  uint8_t match = 0xFF;
  for (int plane = 0; plane < 4; ++plane) {
    if (!((gc_[kColorDontCare] >> plane) & 1)) continue;
    uint8_t want = (gc_[kColorCompare] >> plane) & 1 ? 0xFF : 0x00;
    match &= uint8_t(~(latch(plane) ^ want));
  }
  return match;
}

// The writes that text and scrolling use, on whole pixel words: write mode 1
// (the latches), and write mode 0 replacing the planes with the byte under
// the bit mask, without rotation or set/reset. The registers are read once
// for a run of writes.
struct EgaPlanes::QuickWrite {
  uint8_t* pixels;
  uint64_t enabled, latch, kept;
  uint8_t mask;
  bool replace;
  void operator()(uint32_t offset, uint8_t value) const {
    uint64_t word = replace ? (kSpread[value & mask] * 0x0F) | kept : latch;
    uint8_t* px = pixels + size_t(offset) * 8;
    store(px, (load(px) & ~enabled) | (word & enabled));
  }
};

bool EgaPlanes::quick(QuickWrite& w) const {
  int mode = gc_[kMode] & 3;
  if (mode != 1 && (mode != 0 || gc_[kDataRotate] != 0 || (gc_[kEnableSetReset] & mapMask_) != 0))
    return false;
  uint8_t mask = gc_[kBitMask];
  w = {canvas_.pixels(), kLowBits * mapMask_, latchPixels_, latchPixels_ & ~kSpreadMask[mask], mask,
       mode == 0};
  return true;
}

void EgaPlanes::write(uint32_t offset, uint8_t value) {
  if (!inMemory(offset)) return;
  QuickWrite w;
  if (quick(w))
    w(offset, value);
  else
    writePlaneByPlane(offset, value);
}

void EgaPlanes::writeColumn(uint32_t offset, uint32_t stride, const uint8_t* values, uint32_t count) {
  if ((gc_[kMode] & 3) == 0 && gc_[kDataRotate] == 0 && (gc_[kEnableSetReset] & mapMask_) == 0 &&
      gc_[kBitMask] == 0xFF && count > 0 && inMemory(offset + (count - 1) * stride)) {
    // The bytes replace the enabled planes whole, as text cells write them:
    // no latch takes part, and with every plane enabled nothing is kept.
    uint8_t* px = canvas_.pixels() + size_t(offset) * 8;
    if (mapMask_ == 0x0F) {
      for (uint32_t i = 0; i < count; ++i, px += size_t(stride) * 8) store(px, kSpread[values[i]] * 0x0F);
    } else {
      uint64_t enabled = kLowBits * mapMask_;
      for (uint32_t i = 0; i < count; ++i, px += size_t(stride) * 8)
        store(px, (load(px) & ~enabled) | (kSpread[values[i]] * 0x0F & enabled));
    }
    return;
  }
  QuickWrite w;
  bool fast = quick(w);
  for (uint32_t i = 0; i < count; ++i, offset += stride) {
    if (!inMemory(offset)) continue;
    if (fast)
      w(offset, values[i]);
    else
      writePlaneByPlane(offset, values[i]);
  }
}

inline uint64_t EgaPlanes::CellInk::pixels(uint8_t bits) const { return paper ^ (change & kSpreadMask[bits]); }

void EgaPlanes::writeCell(uint32_t offset, uint32_t stride, const uint8_t* bits, uint32_t rows, uint32_t bytes,
                          uint8_t fg, uint8_t bg) {
  // The planes fall into one kind only when fg and bg are each 0 or 15.
  bool oneKind = (fg == 0 || fg == 0x0F) && (bg == 0 || bg == 0x0F);
  if (!oneKind) seqIndex_ = kMapMaskIndex;
  if (rows == 0 || bytes == 0) return;
  CellInk ink{kLowBits * (bg & 0x0F), kLowBits * ((fg ^ bg) & 0x0F)};
  if (bytes == 1 && inMemory(offset + (rows - 1) * stride)) {
    uint8_t* px = canvas_.pixels() + size_t(offset) * 8;
    for (uint32_t r = 0; r < rows; ++r, px += size_t(stride) * 8) store(px, ink.pixels(bits[r]));
    return;
  }
  writeCellInMemory(offset, stride, bits, rows, bytes, ink);
}

void EgaPlanes::writeCellInMemory(uint32_t offset, uint32_t stride, const uint8_t* bits, uint32_t rows,
                                  uint32_t bytes, CellInk ink) {
  for (uint32_t r = 0; r < rows; ++r, offset += stride)
    for (uint32_t k = 0; k < bytes; ++k)
      if (inMemory(offset + k)) store(canvas_.pixels() + size_t(offset + k) * 8, ink.pixels(bits[r * bytes + k]));
}

void EgaPlanes::move(uint32_t destination, uint32_t source, uint32_t count) {
  // Byte by byte, a move up (or to a place apart) reads every source byte
  // before it is overwritten, as one move of the whole block does.
  bool upward = destination <= source || destination >= source + count;
  if ((gc_[kMode] & 3) == 1 && mapMask_ == 0x0F && count > 0 && upward && inMemory(source + count - 1) &&
      inMemory(destination + count - 1)) {
    // A latched copy of all four planes moves the pixels themselves.
    uint8_t* px = canvas_.pixels();
    std::memmove(px + size_t(destination) * 8, px + size_t(source) * 8, size_t(count) * 8);
    loadLatches(source + count - 1);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) write(destination + i, read(source + i));
}

void EgaPlanes::writePlaneByPlane(uint32_t offset, uint8_t value) {
  int mode = gc_[kMode] & 3;
  uint8_t function = (gc_[kDataRotate] >> 3) & 3;
  uint8_t rotated = rotateRight(value, gc_[kDataRotate] & 7);
  uint8_t mask = gc_[kBitMask];
  uint8_t planes[4];
  for (int plane = 0; plane < 4; ++plane) {
    bool setReset = (gc_[kSetReset] >> plane) & 1;
    uint8_t data;
    switch (mode) {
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
    planes[plane] = uint8_t((aluOp(function, data, latch(plane)) & m) | (latch(plane) & ~m));
  }
  uint8_t* px = canvas_.pixels() + size_t(offset) * 8;
  uint64_t v = load(px) & (kLowBits * uint64_t(~mapMask_ & 0x0F));
  for (int plane = 0; plane < 4; ++plane)
    if ((mapMask_ >> plane) & 1) v |= kSpread[planes[plane]] << plane;
  store(px, v);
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
