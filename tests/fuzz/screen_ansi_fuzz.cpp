// The ANSI emulator on arbitrary bytes: after every byte the cursor is inside
// rows 1-23 and columns 1-80, and no memory outside the text page (and the
// BIOS cursor word, and the tick count a beep's delay moves) has changed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/emulator.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace {

constexpr uint32_t kMemory = 0x100000;
constexpr uint32_t kTextPage = 0xB8000, kTextBytes = 4000;
constexpr uint32_t kCursorWord = 0x450, kTicks = 0x46C, kTicksEnd = 0x471;

// The ranges that must stay as they were, compared whole (a byte loop would
// be instrumented compare by compare).
struct Range {
  uint32_t from, to;
};
constexpr Range kFixed[] = {
    {0, kCursorWord}, {kCursorWord + 2, kTicks}, {kTicksEnd, kTextPage}, {kTextPage + kTextBytes, kMemory}};

void fail(const char* what, uint32_t a, uint32_t b) {
  std::fprintf(stderr, "%s (%u, %u)\n", what, a, b);
  std::abort();
}

sim::Machine machine;

const uint8_t* memory() {
  static const uint8_t* m = [] {
    machine = sim::bootMachine();
    // Nobody looks at the screen: a beep's waits need not keep pictures of it.
    pc::setConsole(nullptr);
    pc::bootVideo();
    scrInit();
    return MK_FP(0, 0);
  }();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* m = memory();
  std::vector<uint8_t> before(m, m + kMemory);
  TDANSIEMULATORCLASS emulator;
  for (size_t i = 0; i < size; ++i) {
    emulator.putChar(int16_t(data[i]));
    int16_t row = cursorRow(), col = cursorCol();
    if (row < 1 || row > 23 || col < 1 || col > 80) fail("cursor outside the text area", uint32_t(row), uint32_t(col));
    // The next page of video memory is the nearest thing a stray write would hit.
    uint32_t next = kTextPage + kTextBytes;
    if (std::memcmp(m + next, before.data() + next, 0x1000 - kTextBytes) != 0)
      fail("write past the text page", next, uint32_t(i));
  }
  // A beep leaves a tone and a CON byte behind; runs must not pile them up.
  machine.speaker->tones.clear();
  pc::conTranscriptClear();
  for (const Range& r : kFixed)
    if (std::memcmp(m + r.from, before.data() + r.from, r.to - r.from) != 0)
      fail("memory changed outside video memory", r.from, r.to);
  return 0;
}
