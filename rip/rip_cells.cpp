// Text cells straight into the EGA's planar video memory: glyphs drawn with
// the map mask and bit mask, the window scrolled with latched string moves.
#include <algorithm>

#include "pc/dos.h"
#include "pc/graphics.h"
#include "rip/rip_text_window.h"

namespace {

constexpr uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5;
constexpr uint16_t kGcIndex = 0x3CE, kGcData = 0x3CF;
constexpr uint8_t kSeqMapMask = 2;
constexpr uint8_t kGcReadMap = 4, kGcMode = 5, kGcBitMask = 8;
constexpr int kStride = 80;

void mapMask(uint8_t planes) {
  outportb(kSeqIndex, kSeqMapMask);
  outportb(kSeqData, planes);
}

void graphicsRegister(uint8_t index, uint8_t value) {
  outportb(kGcIndex, index);
  outportb(kGcData, value);
}

}  // namespace

void RipTextWindow::drawCell(int16_t col, int16_t row, uint8_t c) { drawCells(col, col, row, c); }

void RipTextWindow::drawCells(int16_t first, int16_t last, int16_t row, uint8_t c) {
  // The cells drawn are one run: x grows with the column.
  while (first <= last && !cellDrawn(first, row)) ++first;
  if (first > last) return;
  while (last > first && !cellDrawn(last, row)) --last;
  drawRun(first, last, row, c);
}

void RipTextWindow::drawRun(int16_t first, int16_t last, int16_t row, uint8_t c) {
  const RipCellFormat& f = cellFormat();
  const uint8_t* glyph = fontBits.get() + f.offset + c * f.bytes;
  uint8_t fg = uint8_t(textFg & 15), bg = uint8_t(textBg & 7);
  if (f.width % 8 == 0) {
    // Cells of whole bytes need no latches: each is written as the planes
    // that take the same bits would be under their map masks, which between
    // cells are all on again, as the bit mask is FFh.
    int bytes = f.width / 8;
    uint16_t rowStart = uint16_t(f.height * (winTop + row) * kStride + bytes * (winLeft + first));
    if (first == last)  // a printed character: no loop to keep registers for
      return egaWriteCell(rowStart, kStride, glyph, uint16_t(f.height), uint16_t(bytes), fg, bg);
    for (int col = 0; col <= last - first; ++col)
      egaWriteCell(uint16_t(rowStart + bytes * col), kStride, glyph, uint16_t(f.height), uint16_t(bytes), fg, bg);
    return;
  }
  for (int16_t col = first; col <= last; ++col) drawSharedCell(col, row, glyph, fg, bg);
}

// A 7-pixel cell shares bytes with its neighbours: three latched passes.
void RipTextWindow::drawSharedCell(int16_t col, int16_t row, const uint8_t* glyph, uint8_t fg, uint8_t bg) {
  const RipCellFormat& f = cellFormat();
  int32_t x = int32_t(f.width) * (winLeft + col);
  int32_t y = int32_t(f.height) * (winTop + row);
  int shift = int(x & 7);
  uint32_t cellMask = ((1u << f.width) - 1) << (32 - f.width - shift);
  uint16_t base = uint16_t(y * kStride + (x >> 3));

  // Glyph rows placed like the cell mask: bit 31 is the leftmost pixel of
  // the cell's first byte.
  uint32_t rows[14];
  for (int r = 0; r < f.height; ++r) rows[r] = ((uint32_t(glyph[r]) << 8) << (16 - shift)) & cellMask;

  for (int k = 0; k < 3; ++k) {
    uint8_t mask = uint8_t(cellMask >> (24 - 8 * k));
    if (mask == 0) continue;
    uint16_t offset = uint16_t(base + k);
    graphicsRegister(kGcBitMask, mask);
    mapMask(0x0F);
    for (int r = 0; r < f.height; ++r) {
      egaRead(uint16_t(offset + r * kStride));
      egaWrite(uint16_t(offset + r * kStride), 0);
    }
    if (fg != 0) {
      mapMask(fg);
      for (int r = 0; r < f.height; ++r) {
        egaRead(uint16_t(offset + r * kStride));
        egaWrite(uint16_t(offset + r * kStride), uint8_t(rows[r] >> (24 - 8 * k)));
      }
    }
    if (bg != 0) {
      mapMask(bg);
      for (int r = 0; r < f.height; ++r) {
        uint8_t off = uint8_t(~(rows[r] >> (24 - 8 * k))) & mask;
        if (off == 0) continue;
        graphicsRegister(kGcBitMask, off);
        egaRead(uint16_t(offset + r * kStride));
        egaWrite(uint16_t(offset + r * kStride), off);
      }
    }
  }
  graphicsRegister(kGcBitMask, 0xFF);
  mapMask(0x0F);
}

void RipTextWindow::scrollWindow() {
  const RipCellFormat& f = cellFormat();
  int32_t left = int32_t(f.width) * winLeft, right = int32_t(f.width) * (winRight + 1) - 1;
  int32_t top = int32_t(f.height) * winTop, bottom = int32_t(f.height) * (winBottom + 1) - 1;
  left = std::max<int32_t>(left, 0);
  top = std::max<int32_t>(top, 0);
  right = std::min<int32_t>(right, kRipScreenWidth - 1);
  bottom = std::min<int32_t>(bottom, kRipScreenHeight - 1);
  if (left <= right && top + f.height <= bottom) {
    int32_t firstByte = left >> 3, lastByte = right >> 3;
    uint8_t leftMask = uint8_t(0xFF >> (left & 7));
    uint8_t rightMask = uint8_t(0xFF << (7 - (right & 7)));
    if (firstByte == lastByte) leftMask = rightMask = uint8_t(leftMask & rightMask);
    int32_t wholeFirst = leftMask == 0xFF ? firstByte : firstByte + 1;
    int32_t wholeLast = rightMask == 0xFF ? lastByte : lastByte - 1;

    // Whole bytes: string moves in write mode 1 copy the four latches at
    // once, the whole block in one move when the window spans the rows.
    graphicsRegister(kGcMode, 1);
    int32_t rows = bottom - top + 1 - f.height;
    if (wholeFirst == 0 && wholeLast == kStride - 1)
      egaMove(uint16_t(top * kStride), uint16_t((top + f.height) * kStride), uint16_t(rows * kStride));
    else if (wholeFirst <= wholeLast)
      for (int32_t y = top; y + f.height <= bottom; ++y)
        egaMove(uint16_t(y * kStride + wholeFirst), uint16_t((y + f.height) * kStride + wholeFirst),
                uint16_t(wholeLast - wholeFirst + 1));
    graphicsRegister(kGcMode, 0);

    // Partial bytes at the edges, plane by plane under the bit mask.
    auto edge = [&](int32_t b, uint8_t mask) {
      graphicsRegister(kGcBitMask, mask);
      for (uint8_t plane = 0; plane < 4; ++plane) {
        graphicsRegister(kGcReadMap, plane);
        mapMask(uint8_t(1 << plane));
        for (int32_t y = top; y + f.height <= bottom; ++y) {
          uint8_t source = egaRead(uint16_t((y + f.height) * kStride + b));
          egaRead(uint16_t(y * kStride + b));
          egaWrite(uint16_t(y * kStride + b), source);
        }
      }
      graphicsRegister(kGcReadMap, 0);
      mapMask(0x0F);
      graphicsRegister(kGcBitMask, 0xFF);
    };
    if (leftMask != 0xFF) edge(firstByte, leftMask);
    if (rightMask != 0xFF && lastByte != firstByte) edge(lastByte, rightMask);
  }
  drawCells(0, int16_t(winCols - 1), int16_t(winRows - 1), ' ');
}
