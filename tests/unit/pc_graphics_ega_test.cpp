// The planar view's string move, column writes and quick writes give what
// the byte by byte path through the latches gives: the same pixels, and the
// same latches and registers afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pc/graphics_canvas.h"
#include "pc/graphics_ega.h"

namespace {

constexpr uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5, kGcIndex = 0x3CE, kGcData = 0x3CF;
constexpr uint32_t kBytes = 80 * 350;

struct Registers {
  uint8_t mapMask = 0x0F, setReset = 0, enableSetReset = 0, rotate = 0, readMap = 0, mode = 0,
          bitMask = 0xFF;
};

// A screen of noise with its planar view in the given state.
struct Screen {
  pc::Canvas canvas{640, 350};
  pc::EgaPlanes planes{canvas};

  Screen(uint32_t seed, const Registers& r) {
    std::mt19937 random(seed);
    for (int i = 0; i < 640 * 350; ++i) canvas.pixels()[i] = uint8_t(random() & 15);
    planes.reset();
    set(r);
  }
  void set(const Registers& r) {
    planes.out(kSeqIndex, 2);
    planes.out(kSeqData, r.mapMask);
    const std::pair<uint8_t, uint8_t> gc[] = {{0, r.setReset}, {1, r.enableSetReset}, {3, r.rotate},
                                              {4, r.readMap},  {5, r.mode},          {8, r.bitMask}};
    for (auto [index, value] : gc) {
      planes.out(kGcIndex, index);
      planes.out(kGcData, value);
    }
  }
  // What a program can see afterwards: every register, and the latches as
  // a write mode 1 copy puts them on the screen.
  std::vector<uint8_t> visible() {
    std::vector<uint8_t> v;
    planes.out(kSeqIndex, 2);
    v.push_back(planes.in(kSeqData));
    for (uint8_t index = 0; index < 9; ++index) {
      planes.out(kGcIndex, index);
      v.push_back(planes.in(kGcData));
    }
    set(Registers{.mode = 1});
    planes.write(kBytes - 1, 0);
    v.insert(v.end(), canvas.pixels(), canvas.pixels() + 640 * 350);
    return v;
  }
};

TEST(EgaPlanes, StringMoveIsTheBytesReadAndWrittenInOrder) {
  const Registers states[] = {
      {.mode = 1},                           // the latched copy of scrolling
      {.mapMask = 0x05, .mode = 1},          // some planes only
      {.readMap = 2, .bitMask = 0x3C},       // plane bytes under a bit mask
      {.mapMask = 0x02, .readMap = 1},       // one plane at a time
      {.setReset = 9, .enableSetReset = 0x0C, .rotate = 0x13},  // rotation, OR, set/reset
      {.mode = 2, .bitMask = 0xF0},
      {.mode = 3, .bitMask = 0x7E},
  };
  struct Move {
    uint32_t destination, source, count;
  } moves[] = {
      {0, 640, 80 * 300},      // up, overlapping: a scroll
      {640, 0, 80 * 300},      // down, overlapping
      {8000, 100, 50},         // apart
      {10, 10, 500},           // onto itself
      {kBytes - 20, 0, 100},   // past the end of video memory
      {0, kBytes - 20, 100},
      {300, 200, 0},
  };
  for (size_t s = 0; s < std::size(states); ++s)
    for (const Move& m : moves) {
      Screen byBytes(uint32_t(s * 7 + m.count), states[s]), byMove(uint32_t(s * 7 + m.count), states[s]);
      byBytes.planes.read(4321);  // latches from elsewhere
      byMove.planes.read(4321);
      for (uint32_t i = 0; i < m.count; ++i)
        byBytes.planes.write(m.destination + i, byBytes.planes.read(m.source + i));
      byMove.planes.move(m.destination, m.source, m.count);
      EXPECT_TRUE(byMove.visible() == byBytes.visible())
          << "state " << s << ", move " << m.source << " to " << m.destination << " x " << m.count;
    }
}

TEST(EgaPlanes, AColumnIsItsBytesWrittenOneBelowAnother) {
  const Registers states[] = {{}, {.mapMask = 0x07, .bitMask = 0x5A}, {.mode = 1}, {.mode = 2, .bitMask = 0xF0},
                              {.setReset = 3, .enableSetReset = 0x0F}};
  uint8_t values[14];
  for (int i = 0; i < 14; ++i) values[i] = uint8_t(0x3B * i + 7);
  for (size_t s = 0; s < std::size(states); ++s)
    for (uint32_t offset : {0u, 1234u, kBytes - 80 * 5}) {  // the last runs past video memory
      Screen byBytes(uint32_t(s), states[s]), byColumn(uint32_t(s), states[s]);
      byBytes.planes.read(99);
      byColumn.planes.read(99);
      for (uint32_t i = 0; i < 14; ++i) byBytes.planes.write(offset + 80 * i, values[i]);
      byColumn.planes.writeColumn(offset, 80, values, 14);
      EXPECT_TRUE(byColumn.visible() == byBytes.visible()) << "state " << s << " at " << offset;
    }
}

// A text cell of whole bytes is what writing the planes of each kind of bit
// under their map mask leaves: the first kind under the map mask already set
// (all planes), the others correcting theirs, all planes enabled at the end.
TEST(EgaPlanes, ATextCellIsEachKindOfBitWrittenToItsPlanes) {
  const std::pair<uint8_t, uint8_t> colours[] = {{7, 0}, {15, 0}, {0, 0}, {12, 1}, {3, 5}, {15, 7}, {0, 7}};
  uint8_t bits[28];
  for (int i = 0; i < 28; ++i) bits[i] = uint8_t(0x5D * i + 3);
  for (auto [fg, bg] : colours)
    for (uint32_t bytes : {1u, 2u})
      for (uint32_t offset : {0u, 1234u, kBytes - 80 * 5}) {  // the last runs past video memory
        Screen byPlanes(fg * 16u + bg, Registers{}), byCell(fg * 16u + bg, Registers{});
        for (Screen* s : {&byPlanes, &byCell}) {
          s->planes.out(kSeqIndex, 0);  // so that the index a cell leaves shows
          s->planes.read(99);
        }
        const uint8_t kinds[4] = {uint8_t(~fg & ~bg & 15), uint8_t(fg & bg), uint8_t(fg & ~bg), uint8_t(bg & ~fg & 15)};
        int written = 0;
        for (int kind = 0; kind < 4; ++kind) {
          if (kinds[kind] == 0) continue;
          if (written++ > 0) {
            byPlanes.planes.out(kSeqIndex, 2);
            byPlanes.planes.out(kSeqData, kinds[kind]);
          }
          for (uint32_t r = 0; r < 14; ++r)
            for (uint32_t k = 0; k < bytes; ++k) {
              uint8_t b = bits[r * bytes + k];
              uint8_t value = kind == 0 ? 0x00 : kind == 1 ? 0xFF : kind == 2 ? b : uint8_t(~b);
              byPlanes.planes.write(offset + 80 * r + k, value);
            }
        }
        if (written > 1) byPlanes.planes.out(kSeqData, 0x0F);
        byCell.planes.writeCell(offset, 80, bits, 14, bytes, fg, bg);
        EXPECT_EQ(byCell.planes.in(kSeqIndex), byPlanes.planes.in(kSeqIndex));
        EXPECT_TRUE(byCell.visible() == byPlanes.visible())
            << "colours " << int(fg) << " on " << int(bg) << ", " << bytes << " bytes a row, at " << offset;
      }
}

// The quick writes (write modes 0 and 1 without rotation or set/reset)
// agree with the register-by-register rules written out per plane.
TEST(EgaPlanes, WritesFollowTheRegistersPlaneByPlane) {
  std::mt19937 random(19);
  for (int round = 0; round < 2000; ++round) {
    Registers r;
    r.mapMask = uint8_t(random() & 15);
    r.mode = uint8_t(random() % 2);
    r.bitMask = uint8_t(random());
    Screen screen(uint32_t(round), r);
    uint32_t from = random() % kBytes, to = random() % kBytes;
    uint8_t value = uint8_t(random());
    uint8_t before[8], latch[8];
    for (int i = 0; i < 8; ++i) {
      before[i] = screen.canvas.pixels()[to * 8 + uint32_t(i)];
      latch[i] = screen.canvas.pixels()[from * 8 + uint32_t(i)];
    }
    screen.planes.read(from);
    screen.planes.write(to, value);
    for (int i = 0; i < 8; ++i) {
      bool masked = (r.bitMask >> (7 - i)) & 1, bit = (value >> (7 - i)) & 1;
      uint8_t written = r.mode == 1 ? latch[i] : masked ? (bit ? 15 : 0) : latch[i];
      uint8_t want = uint8_t((written & r.mapMask) | (before[i] & ~r.mapMask & 15));
      ASSERT_EQ(screen.canvas.pixels()[to * 8 + uint32_t(i)], want) << round << " pixel " << i;
    }
  }
}

}  // namespace
