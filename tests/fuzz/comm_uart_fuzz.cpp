// A caller sending arbitrary bytes, faster than the door reads them, to the
// door's UART driver: every byte the door reads was sent, in order; the ones
// it misses are exactly those counted as dropped; the door's own output is
// held only by flow control and still arrives whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comm/comm.h"
#include "pc/devices.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "comm_uart_fuzz: %s\n", why);
  std::abort();
}

sim::Machine& machine() {
  static sim::Machine m = [] {
    sim::Machine booted = sim::bootMachine();
    pc::bootUart();
    comSettings.baudRate = 38400;
    comSettings.comPort = 1;
    comOpen(1);
    comSetLine(38400, 8, 0, 1);
    return booted;
  }();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& m = machine();
  sim::ScriptLine& line = *m.line[0];
  if (size == 0) return 0;
  size_t readsPerStep = data[0] % 64;
  std::string caller(reinterpret_cast<const char*>(data + 1), size - 1);
  // The caller's last word releases any XOFF, so the door's output can end.
  line.send(caller);
  line.send("\x11");

  std::string expected;
  for (char c : caller)
    if (c != 0x11 && c != 0x13) expected.push_back(c);

  uint16_t droppedBefore = uartDropped();
  std::string got, sent;
  for (int step = 0; step < 64; ++step) {
    for (size_t i = 0; i < readsPerStep && comCharReady(); ++i) got.push_back(char(comReadChar()));
    char c = char('A' + step % 26);
    comSendChar(uint8_t(c));
    sent.push_back(c);
    delay(1);
  }
  for (int i = 0; i < 200; ++i) {
    while (comCharReady()) got.push_back(char(comReadChar()));
    delay(5);
  }
  uint16_t dropped = uint16_t(uartDropped() - droppedBefore);

  // got must be expected with `dropped` bytes left out.
  size_t j = 0;
  for (char c : got) {
    while (j < expected.size() && expected[j] != c) ++j;
    if (j == expected.size()) fail("the door read a byte the caller did not send");
    ++j;
  }
  if (got.size() + dropped != expected.size()) fail("a byte was lost without being counted");
  if (line.received != sent) fail("the door's output did not arrive whole");
  line.received.clear();
  return 0;
}
