// The FOSSIL service on interrupt 14h, called the way FOSSIL programs call it.
#include <gtest/gtest.h>

#include <string>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

REGS call(uint8_t ah, uint8_t al = 0, uint16_t dx = 0) {
  REGS in{}, out{};
  in.h.ah = ah;
  in.h.al = al;
  in.x.dx = dx;
  int86(0x14, &in, &out);
  return out;
}

void settle() {
  for (int i = 0; i < 4; ++i) delay(5);
}

class FossilServiceTest : public ::testing::Test {
 protected:
  // A new machine for every test: none depends on what another left.
  void SetUp() override {
    pc::powerOff();
    machine = sim::bootMachine();
    pc::bootFossil();
    ASSERT_EQ(call(0x04).x.ax, 0x1954);
    line().received.clear();
  }
  void TearDown() override {
    call(0x0A);
    call(0x09);
    call(0x05);
  }
  static sim::ScriptLine& line() { return *machine.line[0]; }
  static sim::Machine machine;
};
sim::Machine FossilServiceTest::machine;

TEST_F(FossilServiceTest, InitialiseAnswersWithSignatureAndRevision) {
  REGS r = call(0x04);
  EXPECT_EQ(r.x.ax, 0x1954);
  EXPECT_EQ(r.h.bh, 5);
  EXPECT_EQ(r.h.bl, 0x0F);
  EXPECT_EQ(call(0x04, 0, 0x00FF).x.ax, 0x1954) << "no port, just the driver";
  EXPECT_NE(call(0x04, 0, 1).x.ax, 0x1954) << "COM2 has no line here";
}

TEST_F(FossilServiceTest, SetLineDecodesSpeedAndFormat) {
  struct {
    uint8_t code;
    long speed;
    const char* format;
  } cases[] = {{0x43, 300, "8N1"}, {0xA3, 2400, "8N1"}, {0x03, 19200, "8N1"}, {0x23, 38400, "8N1"},
               {0xFA, 9600, "7E1"}, {0x8E, 1200, "7O2"}, {0x60, 600, "5N1"}};
  for (auto& c : cases) {
    call(0x00, c.code);
    EXPECT_EQ(line().speed, c.speed) << int(c.code);
    EXPECT_EQ(line().format, c.format) << int(c.code);
  }
}

TEST_F(FossilServiceTest, StatusReportsDataRoomAndCarrier) {
  REGS r = call(0x03);
  EXPECT_EQ(r.h.ah & 0x61, 0x60) << "room, empty, no data";
  EXPECT_EQ(r.h.al & 0x88, 0x88) << "carrier, bit 3 always";
  line().send("q");
  settle();
  EXPECT_EQ(call(0x03).h.ah & 0x01, 0x01);
  EXPECT_EQ(call(0x0C).x.ax, 'q') << "peek leaves it";
  EXPECT_EQ(call(0x02).x.ax, 'q');
  EXPECT_EQ(call(0x0C).x.ax, 0xFFFF);
}

// A program asking for the status over and over with nothing new is
// waiting for its caller: at the sixteenth repeat of the same answer the
// machine waits with it. Any other call, or news, starts the count again.
TEST_F(FossilServiceTest, StatusCallsWithNothingNewLetTheMachineWait) {
  call(0x03);
  uint64_t start = machine.clock->now();
  for (int i = 0; i < 15; ++i) call(0x03);
  EXPECT_EQ(machine.clock->now(), start);
  call(0x0B, 'x');
  call(0x03);
  for (int i = 0; i < 15; ++i) call(0x03);
  EXPECT_EQ(machine.clock->now(), start) << "a transmit in between is not waiting";
  call(0x03);
  EXPECT_GT(machine.clock->now(), start);
}

int hookedCalls = 0;
void countingHook() { ++hookedCalls; }

// A program that points int 14h elsewhere gets the calls of every byte
// there, not from the driver behind its back.
TEST_F(FossilServiceTest, AHookedVectorGetsEveryCall) {
  call(0x03);  // the driver knows the line's state: it could answer at once
  INTVECT driver = getvect(0x14);
  setvect(0x14, countingHook);
  hookedCalls = 0;
  call(0x03);
  call(0x01, 'h');
  EXPECT_EQ(hookedCalls, 2);
  setvect(0x14, driver);
  call(0x01, 'd');
  call(0x08);
  EXPECT_EQ(line().received, "d");
}

TEST_F(FossilServiceTest, PurgesDropWhatIsBuffered) {
  line().send("gone");
  settle();
  call(0x0B, 'x');
  call(0x09);
  call(0x0A);
  settle();
  EXPECT_EQ(call(0x0C).x.ax, 0xFFFF);
  EXPECT_EQ(line().received, "");
  EXPECT_EQ(call(0x0B, 'y').x.ax, 1);
  call(0x08);
  EXPECT_EQ(line().received, "y");
}

TEST_F(FossilServiceTest, CtsFlowControlHoldsOutputWhileCtsIsLow) {
  call(0x0F, 0x02);
  line().setClearToSend(false);
  call(0x01, 'c');
  settle();
  EXPECT_EQ(line().received, "");
  line().setClearToSend(true);
  settle();
  EXPECT_EQ(line().received, "c");
  call(0x0F, 0x00);
}

TEST_F(FossilServiceTest, DtrFollowsFunction06) {
  call(0x06, 0);
  EXPECT_FALSE(line().dtr);
  call(0x06, 1);
  EXPECT_TRUE(line().dtr);
}

TEST_F(FossilServiceTest, TimerParameters) {
  REGS r = call(0x07);
  EXPECT_EQ(r.h.al, 0x1C);
  EXPECT_EQ(r.h.ah, 18);
  EXPECT_EQ(r.x.dx, 55);
}

TEST_F(FossilServiceTest, ReceiveWithWaitWaitsForTheCaller) {
  uint64_t at = machine.clock->now() + 3000;
  line().sendAt(at, "w");
  EXPECT_EQ(call(0x02).x.ax, 'w');
  EXPECT_GE(machine.clock->now(), at);
}

TEST_F(FossilServiceTest, ReceiveWithWaitTimesOutWithoutCarrier) {
  EXPECT_EXIT(
      {
        line().dropCarrierAt(machine.clock->now() + 500);
        REGS r = call(0x02);
        std::_Exit(r.h.ah & 0x80 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FossilAbsentDeathTest, NoSignatureWithFossilNo) {
  EXPECT_EXIT(
      {
        pc::powerOff();
        pc::options().fossil = false;
        sim::bootMachine();
        pc::bootFossil();
        INTVECT v = getvect(0x14);
        std::_Exit(peek(v.seg, uint16_t(v.off + 6)) != 0x1954 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
