// The port layer through the machine's FOSSIL driver on interrupt 14h, and
// the answers every port call gives a local caller.
#include <gtest/gtest.h>

#include <string>

#include "comm/comm.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

// Drives the port calls against a simulated machine whose COM1 has a scripted caller, with the
// FOSSIL driver answering interrupt 14h. The machine is booted once and shared, so each test
// starts from fresh settings, detects the driver, clears the caller's received bytes and closes
// the port at the end. Bytes move between door and caller while the machine waits, which is why
// tests settle before they look. Times are measured from the current simulated clock, as it runs
// on from test to test.
class FossilTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    pc::bootFossil();
  }

  void SetUp() override {
    comSettings = ComSettings{};
    comSettings.baudRate = 19200;
    comSettings.comPort = 1;
    // Detection also sets useFossil, which the fresh settings above have just reset; the later
    // port calls choose their driver by it.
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
  comSettings.useFossil = 0;
  EXPECT_EQ(comDetectFossil(), 1);
  EXPECT_EQ(comSettings.useFossil, 1);
  INTVECT v = getvect(0x14);
  // A FOSSIL driver is known by the word 0x1954 six bytes into its interrupt handler.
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
  // 57600 has no code, so the line must stay at 300 instead of taking a wrong speed.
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
  // The simulated clock advances when the machine waits, so an unchanged time proves that none of
  // the 3000 rounds did.
  EXPECT_EQ(machine.clock->now(), start) << "the status calls between sends are not a wait";
  settle();
  EXPECT_EQ(line().received, std::string(3000, 'o'));
}

TEST_F(FossilTest, FlowControlFromOpenHoldsOutputOnXoff) {
  comOpen(1);
  line().send("\x13");
  // The driver has to take in the XOFF before the door sends, or "held" could go straight out.
  settle();
  comSendString("held");
  settle();
  EXPECT_EQ(line().received, "");
  line().send("\x11");
  settle();
  EXPECT_EQ(line().received, "held");
  EXPECT_EQ(comCharReady(), 0) << "XON and XOFF are the driver's";
}

TEST_F(FossilTest, WaitCharGivesUpAfterTheTime) {
  comOpen(1);
  uint64_t start = machine.clock->now();
  EXPECT_EQ(comWaitChar(2), -1);
  uint64_t waited = machine.clock->now() - start;
  EXPECT_GE(waited, 2000u);
  EXPECT_LT(waited, 2100u);
  // The byte comes 700 ms into a two-second wait, so it must be returned before the time is up.
  line().sendAt(machine.clock->now() + 700, "z");
  EXPECT_EQ(comWaitChar(2), 'z');
}

TEST_F(FossilTest, PortZeroOrFiveOpensNothing) {
  for (int16_t port : {0, 5}) {
    comSettings.comPort = port;
    // Cleared by hand so that a call which reached COM1 after all would show.
    line().speed = 0;
    line().dtr = false;
    comOpen(port);
    comSetLine(2400, 8, 0, 1);
    EXPECT_EQ(line().speed, 0) << port;
    EXPECT_FALSE(line().dtr) << port;
  }
}

TEST_F(FossilTest, LocalCallerAtSpeedZero) {
  // Speed 0 means a local caller whichever driver is set: carrier reads as present, input as
  // empty, and output is dropped without reaching the line.
  for (int16_t fossil : {0, 1}) {
    comSettings.useFossil = fossil;
    comSettings.baudRate = 0;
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
  // The exit happens in a child process. Carrier drops after 1.5 of the 5 seconds, and status 3
  // would mean that comWaitChar returned instead of ending the door.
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
