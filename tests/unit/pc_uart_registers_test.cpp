// The 8250/16550 model as a program sees it through the ports, and what
// reaches the line endpoint behind it.
#include <gtest/gtest.h>

#include <string>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

constexpr uint16_t kBase = 0x2F8;  // COM2, request line 3
enum : uint16_t { RBR = kBase, IER, IIR, LCR, MCR, LSR, MSR, SCR };

class UartModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim::Setup setup;
    setup.lines[1] = true;
    machine = sim::bootMachine(setup);
    pc::bootUart();
  }
  void SetUp() override {
    outportb(IER, 0);
    outportb(MCR, 0x03);
    outportb(IIR, 0x07);  // FIFO on, both cleared
    outportb(LCR, 0x03);
    drain();
    line().received.clear();
  }

  static sim::ScriptLine& line() { return *machine.line[1]; }
  static void settle() {
    for (int i = 0; i < 4; ++i) delay(5);
  }
  static std::string drain() {
    std::string s;
    for (int idle = 0; idle < 3;) {
      if (inportb(LSR) & 0x01) {
        s.push_back(char(inportb(RBR)));
        idle = 0;
      } else {
        settle();
        ++idle;
      }
    }
    return s;
  }
  static bool irqRequested() { return inportb(0x20) & 0x08; }

  static sim::Machine machine;
};
sim::Machine UartModelTest::machine;

TEST_F(UartModelTest, NoPortWithoutALine) { EXPECT_EQ(inportb(0x3E8 + 7), 0xFF); }

TEST_F(UartModelTest, ScratchDivisorAndInterruptEnableReadBack) {
  outportb(SCR, 0x5A);
  EXPECT_EQ(inportb(SCR), 0x5A);
  outportb(LCR, 0x83);
  outportb(RBR, 0x34);
  outportb(IER, 0x12);
  EXPECT_EQ(inportb(RBR), 0x34);
  EXPECT_EQ(inportb(IER), 0x12);
  outportb(LCR, 0x03);
  EXPECT_EQ(line().speed, 115200 / 0x1234);
  outportb(IER, 0xFF);
  EXPECT_EQ(inportb(IER), 0x0F);
  outportb(IER, 0);
}

TEST_F(UartModelTest, LineControlBecomesTheEndpointsFormat) {
  struct {
    uint8_t lcr;
    const char* format;
  } cases[] = {{0x03, "8N1"}, {0x1A, "7E1"}, {0x0F, "8O2"}, {0x2B, "8M1"}, {0x3B, "8S1"}, {0x00, "5N1"}};
  for (auto& c : cases) {
    outportb(LCR, c.lcr);
    EXPECT_EQ(line().format, c.format) << int(c.lcr);
  }
}

TEST_F(UartModelTest, ModemControlLinesReachTheEndpoint) {
  outportb(MCR, 0x01);
  EXPECT_TRUE(line().dtr);
  EXPECT_FALSE(line().rts);
  outportb(MCR, 0x02);
  EXPECT_FALSE(line().dtr);
  EXPECT_TRUE(line().rts);
}

TEST_F(UartModelTest, ModemStatusComesFromTheEndpoint) {
  EXPECT_EQ(inportb(MSR) & 0xF0, 0xB0);  // DCD, DSR, CTS
  line().setClearToSend(false);
  uint8_t msr = inportb(MSR);
  EXPECT_EQ(msr & 0x11, 0x01) << "CTS low, its change noted";
  EXPECT_EQ(inportb(MSR) & 0x01, 0x00) << "the change is reported once";
  line().setClearToSend(true);
  EXPECT_EQ(inportb(MSR) & 0x11, 0x11);
}

TEST_F(UartModelTest, LoopbackKeepsBytesOffTheLine) {
  outportb(MCR, 0x10 | 0x0A);  // loop, OUT2, RTS
  EXPECT_EQ(inportb(MSR) & 0xF0, 0x90) << "DCD from OUT2, CTS from RTS";
  outportb(RBR, 'L');
  EXPECT_EQ(inportb(LSR) & 0x01, 0x01);
  EXPECT_EQ(inportb(RBR), 'L');
  outportb(MCR, 0x03);
  settle();
  EXPECT_EQ(line().received, "");
}

TEST_F(UartModelTest, InterruptIdentification) {
  EXPECT_EQ(inportb(IIR), 0xC1) << "FIFO on, nothing pending";
  outportb(IER, 0x02);
  EXPECT_EQ(inportb(IIR), 0xC2) << "holding register empty";
  EXPECT_EQ(inportb(IIR), 0xC1) << "cleared by reading it";
  outportb(IER, 0x01);
  line().send("abc");
  settle();
  EXPECT_EQ(inportb(IIR), 0xC4) << "at the trigger level of 1";
  outportb(IIR, 0xC1);
  EXPECT_EQ(inportb(IIR), 0xCC) << "below the trigger level with nothing more coming: time-out";
  drain();
  outportb(IIR, 0x00);
  line().send("d");
  settle();
  EXPECT_EQ(inportb(IIR), 0x04) << "FIFO off";
  drain();
  outportb(IER, 0);
}

TEST_F(UartModelTest, RequestLineNeedsOut2) {
  outportb(IER, 0x01);
  line().send("x");
  settle();
  EXPECT_FALSE(irqRequested());
  outportb(MCR, 0x0B);
  EXPECT_TRUE(irqRequested());
  inportb(RBR);
  EXPECT_FALSE(irqRequested());
  outportb(IER, 0);
}

TEST_F(UartModelTest, NoByteIsLostWhenTheProgramReadsSlowly) {
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood.push_back(char(i * 7));
  line().send(flood);
  EXPECT_EQ(drain(), flood);
  EXPECT_EQ(inportb(LSR) & 0x02, 0) << "no overrun";
}

// A port closed by the door keeps only DTR up, for the BBS to keep the call:
// the caller's bytes stay with the line for whoever reads it next.
TEST_F(UartModelTest, AClosedPortLeavesTheLinesInputAlone) {
  outportb(MCR, 0x01);
  line().send("later");
  settle();
  EXPECT_EQ(inportb(LSR) & 0x01, 0x00);
  outportb(MCR, 0x03);
  EXPECT_EQ(drain(), "later");
}

TEST_F(UartModelTest, TransmittedBytesWaitForTheNextFlush) {
  for (char c : std::string("sent")) outportb(RBR, uint8_t(c));
  EXPECT_EQ(line().received, "") << "not flushed before a wait";
  EXPECT_EQ(inportb(LSR) & 0x60, 0x60);
  settle();
  EXPECT_EQ(line().received, "sent");
}

}  // namespace
