// The port layer through the machine's FOSSIL driver on interrupt 14h, and
// the answers every port call gives a local caller.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/comm.h"
#include "door/session.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

SESSIONDATA session;

namespace {

class FossilTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    pc::bootFossil();
  }

  void SetUp() override {
    session = SESSIONDATA{};
    session.baudRate = 19200;
    session.comPort = 1;
    ASSERT_EQ(comDetectFossil(), 1);
    line().received.clear();
  }
  void TearDown() override { comClose(); }

  static sim::ScriptLine& line() { return *machine.line[0]; }
  static void settle() {
    for (int i = 0; i < 4; ++i) delay(5);
  }

  static sim::Machine machine;
};
sim::Machine FossilTest::machine;

TEST_F(FossilTest, DetectionFindsTheSignatureAndSetsUseFossil) {
  session.useFossil = 0;
  EXPECT_EQ(comDetectFossil(), 1);
  EXPECT_EQ(session.useFossil, 1);
  INTVECT v = getvect(0x14);
  EXPECT_EQ(peek(v.seg, uint16_t(v.off + 6)), 0x1954);
}

TEST_F(FossilTest, SpeedCodes) {
  struct {
    int32_t speed;
    int16_t code;
  } cases[] = {{300, 0x43},   {1200, 0x83},  {2400, 0xA3}, {4800, 0xC3}, {9600, 0xE3},
               {19200, 0x03}, {38400, 0x23}, {57600, -1},  {600, -1},   {0, -1}};
  for (auto& c : cases) EXPECT_EQ(fossilSpeedCode(c.speed), c.code) << c.speed;
}

TEST_F(FossilTest, SetSpeedUsesTheTableAndLeavesOtherSpeedsAlone) {
  comOpen(1);
  comSetLine(300, 8, 0, 1);
  EXPECT_EQ(line().speed, 300);
  EXPECT_EQ(line().format, "8N1");
  comSetSpeed(57600);
  EXPECT_EQ(line().speed, 300);
  comSetSpeed(38400);
  EXPECT_EQ(line().speed, 38400);
  comSetSpeed(0);
  EXPECT_EQ(line().speed, 38400);
}

TEST_F(FossilTest, OpenRaisesDtrAndCloseLeavesIt) {
  comOpen(1);
  EXPECT_TRUE(line().dtr);
  comClose();
  EXPECT_TRUE(line().dtr);
}

TEST_F(FossilTest, BytesTravelBothWays) {
  comOpen(1);
  comSendString("ok\xff");
  settle();
  EXPECT_EQ(line().received, "ok\xff");
  EXPECT_EQ(comCharReady(), 0);
  line().send("Yn");
  settle();
  ASSERT_EQ(comCharReady(), 1);
  EXPECT_EQ(comReadChar(), 'Y');
  EXPECT_EQ(comReadChar(), 'n');
  EXPECT_EQ(comCharReady(), 0);
  EXPECT_EQ(comCarrier(), 1);
}

TEST_F(FossilTest, OutputWithACarrierTestPerByteNeverWaits) {
  comOpen(1);
  uint64_t start = machine.clock->now();
  for (int i = 0; i < 3000; ++i)
    if (comCarrier()) comSendChar('o');
  EXPECT_EQ(machine.clock->now(), start) << "the status calls between sends are not a wait";
  settle();
  EXPECT_EQ(line().received, std::string(3000, 'o'));
}

TEST_F(FossilTest, FlowControlFromOpenHoldsOutputOnXoff) {
  comOpen(1);
  line().send("\x13");
  settle();
  comSendString("held");
  settle();
  EXPECT_EQ(line().received, "");
  line().send("\x11");
  settle();
  EXPECT_EQ(line().received, "held");
  EXPECT_EQ(comCharReady(), 0) << "XON and XOFF are the driver's";
}

// An XOFF in the middle of a screen far longer than the driver's buffer
// holds the rest within about a kilobyte, not only from the next key wait.
TEST_F(FossilTest, XoffHoldsALongScreenWithinAboutAKilobyte) {
  comOpen(1);
  std::string screen;
  for (int i = 0; i < 10000; ++i) screen.push_back(char('a' + i % 26));
  uint64_t start = machine.clock->now();
  size_t sentBeforeHold = std::string::npos;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (i == 3000) {
      line().send("\x13");
      line().sendAt(start + 5000, "\x11");
    }
    comSendChar(uint8_t(screen[i]));
    if (sentBeforeHold == std::string::npos && machine.clock->now() > start) sentBeforeHold = line().received.size();
  }
  ASSERT_NE(sentBeforeHold, std::string::npos) << "the XOFF never held the output";
  EXPECT_GE(machine.clock->now(), start + 5000);
  EXPECT_GE(sentBeforeHold, 3000u - 1024u);
  EXPECT_LE(sentBeforeHold, 3000u + 1024u);
  settle();
  EXPECT_TRUE(line().received == screen) << "every byte, in order, once the XON came";
}

// What the tests of an ending door look at when the machine ends it.
uint64_t signalAt = 0;
uint64_t waitsAtSignal = 0;
int16_t nestedKey = -2;

// The caller holds the output with XOFF until the driver's buffer is full,
// and never lets go; the door is told to end (SIGTERM) while it waits for
// room. Its shutdown sends more and waits a second, as the door's own does;
// it must still end within two seconds, every wait on the way a real one.
TEST_F(FossilTest, TerminationWhileTheTransmitBufferIsFullEndsWithinTwoSeconds) {
  EXPECT_EXIT(
      {
        alarm(20);  // a spin never ends: fail instead of hanging
        comOpen(1);
        line().send("\x13");
        settle();
        signalAt = machine.clock->now() + 3000;
        sim::requestExitAt(machine, signalAt);
        pc::setProcessExit([](int code) {
          uint64_t took = machine.clock->now() - signalAt;
          uint64_t waits = machine.clock->waits() - waitsAtSignal;
          std::fprintf(stderr, "took %llu ms, %llu waits\n", (unsigned long long)took, (unsigned long long)waits);
          std::_Exit(code == 0 && took >= 1000 && took < 2000 && waits < 500 &&
                             machine.line[0]->received.find("bye") == std::string::npos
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
TEST_F(FossilTest, AWaitInsideAnEndingWaitStillReadsTheLine) {
  EXPECT_EXIT(
      {
        alarm(20);
        comOpen(1);
        line().send("\x13");
        settle();
        signalAt = machine.clock->now() + 1000;
        sim::requestExitAt(machine, signalAt);
        line().sendAt(signalAt + 100, "z");
        pc::setProcessExit([](int code) {
          uint64_t took = machine.clock->now() - signalAt;
          std::_Exit(code == 0 && nestedKey == 'z' && took >= 100 && took < 250 ? 0 : 1);
        });
        rtAtExit([] { nestedKey = comReadChar(); });
        for (int i = 0; i < 6000; ++i) comSendChar('x');
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FossilTest, WaitCharGivesUpAfterTheTime) {
  comOpen(1);
  uint64_t start = machine.clock->now();
  EXPECT_EQ(comWaitChar(2), -1);
  uint64_t waited = machine.clock->now() - start;
  EXPECT_GE(waited, 2000u);
  EXPECT_LT(waited, 2100u);
  line().sendAt(machine.clock->now() + 700, "z");
  EXPECT_EQ(comWaitChar(2), 'z');
}

TEST_F(FossilTest, PortZeroOrFiveOpensNothing) {
  for (int16_t port : {0, 5}) {
    session.comPort = port;
    line().speed = 0;
    line().dtr = false;
    comOpen(port);
    comSetLine(2400, 8, 0, 1);
    EXPECT_EQ(line().speed, 0) << port;
    EXPECT_FALSE(line().dtr) << port;
  }
}

TEST_F(FossilTest, LocalCallerAtSpeedZero) {
  for (int16_t fossil : {0, 1}) {
    session.useFossil = fossil;
    session.baudRate = 0;
    EXPECT_EQ(comCarrier(), 1);
    EXPECT_EQ(comCharReady(), 0);
    EXPECT_EQ(comReadChar(), 0);
    comSendChar('x');
    comSendString("yz");
    EXPECT_EQ(detectRip(), 0);
    settle();
    EXPECT_EQ(line().received, "") << fossil;
  }
}

TEST_F(FossilTest, CarrierLossInWaitCharEndsTheDoor) {
  EXPECT_EXIT(
      {
        comOpen(1);
        line().dropCarrierAt(machine.clock->now() + 1500);
        comWaitChar(5);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
