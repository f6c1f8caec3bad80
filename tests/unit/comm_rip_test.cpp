// The RIPscrip probe over the direct UART driver.
#include <gtest/gtest.h>

#include <string>

#include "comm/comm.h"
#include "pc/devices.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

// Sends this query to a scripted caller and checks whether detectRip takes the reply as RIPscrip,
// and how long it waits when none comes. The three backspace-space-backspace groups wipe the query
// from a terminal that printed it. Both suites share one machine, and each test opens the port at
// its own speed before probing.
const std::string kQuery = "\x1b[!\b \b\b \b\b \b";

class RipProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (machine.clock) return;  // one machine for both suites
    machine = sim::bootMachine();
    pc::bootUart();
  }
  void SetUp() override {
    comSettings = ComSettings{};
    comSettings.comPort = 1;
    line().received.clear();
  }
  void TearDown() override { comClose(); }

  static void openAt(int32_t baud) {
    comSettings.baudRate = baud;
    comOpen(1);
    comSetLine(baud, 8, 0, 1);
  }
  static sim::ScriptLine& line() { return *machine.line[0]; }
  static sim::Machine machine;
};
sim::Machine RipProbeTest::machine;

TEST_F(RipProbeTest, AnswerBeginningWithRIsDetectedAndSwallowed) {
  openAt(38400);
  // Already in the driver's buffer when the probe starts; unless discarded, its 's' would be taken
  // as the answer.
  line().send("stale");
  for (int i = 0; i < 3; ++i) delay(5);
  line().sendAt(machine.clock->now() + 400, "RIPSCRIP015400");
  EXPECT_EQ(detectRip(), 1);
  EXPECT_EQ(line().received, kQuery);
  EXPECT_EQ(comCharReady(), 0) << "neither the old input nor the answer reaches the door";
}

TEST_F(RipProbeTest, OtherAnswerIsNoRip) {
  openAt(38400);
  // The reply starts with ESC and not R, so it does not count.
  line().sendAt(machine.clock->now() + 100, "\x1b[?1;0c");
  EXPECT_EQ(detectRip(), 0);
}

// A caller speed and the least time the probe must wait at it: 3000 ms at 2400 and above, 6000 ms
// at 1200 and below.
struct Silence {
  int32_t baud;
  uint64_t waitMs;
};

class RipSilenceTest : public RipProbeTest, public ::testing::WithParamInterface<Silence> {};

TEST_P(RipSilenceTest, NoAnswerWaitsByTheCallersSpeed) {
  openAt(GetParam().baud);
  uint64_t start = machine.clock->now();
  EXPECT_EQ(detectRip(), 0);
  uint64_t waited = machine.clock->now() - start;
  EXPECT_GE(waited, GetParam().waitMs);
  EXPECT_LT(waited, GetParam().waitMs + 100);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RipSilenceTest,
                         ::testing::Values(Silence{2400, 3000}, Silence{1200, 6000}, Silence{300, 6000},
                                           Silence{57600, 3000}));

}  // namespace
