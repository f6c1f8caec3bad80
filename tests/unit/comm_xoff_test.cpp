// A caller who holds the door's output with XOFF, through the FOSSIL driver
// and the door's own UART driver: an XOFF in the middle of a long screen
// holds it, and a door told to end while its output is held still ends in
// time, every wait on the way a real one.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/comm.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

constexpr char kXoff = 0x13, kXon = 0x11;

// How much of the output had reached the caller when the machine first
// had to wait: nothing else in these tests waits while output goes on.
class FirstWait : public pc::Pollable {
 public:
  void arm(const sim::ScriptLine& line) {
    line_ = &line;
    reached = std::string::npos;
  }
  void poll() override {}
  void beforeWait() override {
    if (line_ && reached == std::string::npos) reached = line_->received.size();
  }
  size_t reached = std::string::npos;

 private:
  const sim::ScriptLine* line_ = nullptr;
};

class XoffTest : public ::testing::TestWithParam<int16_t> {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    pc::addPollable(&firstWait);
  }

  void SetUp() override {
    comSettings = ComSettings{};
    comSettings.baudRate = 38400;
    comSettings.comPort = 1;
    comSettings.useFossil = GetParam();
    comOpen(1);
    comSetLine(38400, 8, 0, 1);
    line().received.clear();
  }
  void TearDown() override {
    comClose();
    // A closed UART keeps DTR up and so still takes the line's input; the
    // FOSSIL cases after it want the line to themselves.
    if (!GetParam()) outportb(0x3F8 + 4, 0);
  }

  static sim::ScriptLine& line() { return *machine.line[0]; }
  static void settle() {
    for (int i = 0; i < 4; ++i) delay(5);
  }
  // The caller's XOFF, taken in by the driver before the test goes on.
  static void holdOutput() {
    line().send(std::string(1, kXoff));
    settle();
  }

  static sim::Machine machine;
  static FirstWait firstWait;
};
sim::Machine XoffTest::machine;
FirstWait XoffTest::firstWait;

// Far longer than the UART's ring or the FOSSIL's buffer.
TEST_P(XoffTest, XoffHoldsALongScreenWithinAboutAKilobyte) {
  std::string screen;
  for (int i = 0; i < 10000; ++i) screen.push_back(char('A' + i % 26));
  uint64_t start = machine.clock->now();
  firstWait.arm(line());
  for (size_t i = 0; i < screen.size(); ++i) {
    if (i == 3000) {
      line().send(std::string(1, kXoff));
      line().sendAt(start + 5000, std::string(1, kXon));
    }
    comSendChar(uint8_t(screen[i]));
  }
  ASSERT_NE(firstWait.reached, std::string::npos) << "the XOFF never held the output";
  EXPECT_GE(machine.clock->now(), start + 5000);
  EXPECT_GE(firstWait.reached, 3000u - 1024u);
  EXPECT_LE(firstWait.reached, 3000u + 1024u + 16u);
  settle();
  EXPECT_TRUE(line().received == screen) << "every byte, in order, once the XON came";
}

// What the ending door's checks look at when the machine ends it.
uint64_t signalAt = 0;
uint64_t waitsAtSignal = 0;
int16_t nestedKey = -2;

// The caller holds the output with XOFF and never lets go (through the
// FOSSIL, until its buffer is full); the door is told to end (SIGTERM) while
// it waits to send. Its shutdown sends more and waits a second, as the
// door's own does; it must still end within two seconds.
TEST_P(XoffTest, TerminationWhileOutputIsHeldEndsWithinTwoSeconds) {
  EXPECT_EXIT(
      {
        alarm(20);  // a spin never ends: fail instead of hanging
        holdOutput();
        signalAt = machine.clock->now() + 3000;
        sim::requestExitAt(machine, signalAt);
        pc::setProcessExit([](int code) {
          uint64_t took = machine.clock->now() - signalAt;
          uint64_t waits = machine.clock->waits() - waitsAtSignal;
          std::fprintf(stderr, "took %llu ms, %llu waits\n", (unsigned long long)took, (unsigned long long)waits);
          std::_Exit(code == 0 && took >= 1000 && took < 2000 && waits < 500 &&
                             line().received.find("bye") == std::string::npos
                         ? 0
                         : 1);
        });
        rtAtExit([] {
          waitsAtSignal = machine.clock->waits();
          comSendString("bye");
          delay(1000);
        });
        for (int i = 0; i < 6000; ++i) comSendChar('x');
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

// An exit routine that runs from inside the driver's wait still waits for
// real: the caller's byte that comes later reaches it.
TEST_P(XoffTest, AWaitInsideAnEndingWaitStillReadsTheLine) {
  EXPECT_EXIT(
      {
        alarm(20);
        holdOutput();
        signalAt = machine.clock->now() + 1000;
        sim::requestExitAt(machine, signalAt);
        line().sendAt(signalAt + 100, "z");
        pc::setProcessExit([](int code) {
          uint64_t took = machine.clock->now() - signalAt;
          std::_Exit(code == 0 && nestedKey == 'z' && took >= 100 && took < 250 ? 0 : 1);
        });
        rtAtExit([] { nestedKey = comWaitChar(1); });
        for (int i = 0; i < 6000; ++i) comSendChar('x');
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, XoffTest, ::testing::Values(int16_t(1), int16_t(0)),
                         [](const auto& info) { return info.param ? "Fossil" : "Uart"; });

}  // namespace
