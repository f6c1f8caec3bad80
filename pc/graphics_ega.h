// The EGA's planar view of a frame buffer of colour indexes: the Sequencer's
// map mask, the Graphics Controller's registers and the four latches, as
// video memory at A000h and ports 3C4h/3C5h and 3CEh/3CFh see them.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

class Canvas;

class EgaPlanes : public PortDevice {
 public:
  explicit EgaPlanes(Canvas& canvas) : canvas_(canvas) {}
  // Power-on values: all planes enabled, bit mask FFh, write mode 0.
  void reset();
  uint8_t read(uint32_t offset);
  void write(uint32_t offset, uint8_t value);
  // count bytes, each stride bytes after the last, as that many writes.
  void writeColumn(uint32_t offset, uint32_t stride, const uint8_t* values, uint32_t count);
  // A text cell: each byte's set bits in colour fg, the others in bg (egaWriteCell).
  void writeCell(uint32_t offset, uint32_t stride, const uint8_t* bits, uint32_t rows, uint32_t bytes, uint8_t fg,
                 uint8_t bg);
  // count bytes as a program's string move over video memory does them:
  // each source byte read, then written to the destination, in order.
  void move(uint32_t destination, uint32_t source, uint32_t count);
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  enum Register { kSetReset, kEnableSetReset, kColorCompare, kDataRotate, kReadMap, kMode,
                  kMisc, kColorDontCare, kBitMask, kRegisters };
  bool inMemory(uint32_t offset) const;
  void loadLatches(uint32_t offset);
  uint8_t latch(int plane) const;
  // A text cell's colours as eight pixels: a set bit turns paper into ink.
  struct CellInk {
    uint64_t paper, change;
    uint64_t pixels(uint8_t bits) const;
  };
  // Cells wider than a byte or reaching past video memory, byte by byte.
  [[gnu::noinline]] void writeCellInMemory(uint32_t offset, uint32_t stride, const uint8_t* bits, uint32_t rows,
                                           uint32_t bytes, CellInk ink);
  struct QuickWrite;
  // Whether the registers allow the quick writes, and their state for them.
  bool quick(QuickWrite& w) const;
  // Write modes 0, 2 and 3 with every register in play.
  void writePlaneByPlane(uint32_t offset, uint8_t value);

  Canvas& canvas_;
  uint8_t seqIndex_ = 0, mapMask_ = 0x0F;
  uint8_t gcIndex_ = 0;
  uint8_t gc_[kRegisters] = {};
  // The four latches, kept as the eight pixels they were loaded from.
  uint64_t latchPixels_ = 0;
};

}  // namespace pc
