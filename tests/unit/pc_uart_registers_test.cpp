// The 8250/16550 model as a program sees it through the ports, and what
// reaches the line endpoint behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A program polling a status register that never changes is waiting for
// the line: every 16th read with nothing new lets the machine wait. Any other
// register access, or a status that differs, starts the count again.
TEST_F(UartModelTest, RepeatedStatusReadsLetTheMachineWait) {
  struct Access {
    uint16_t port;
    int times;
    bool write = false;  // of the value the register holds in the test (MCR 03) or a byte to send
  };
  struct {
    const char* what;
    std::vector<Access> accesses;
    uint64_t waits;
  } cases[] = {
      {"16 line status reads", {{LSR, 16}}, 0},
      {"17 line status reads", {{LSR, 17}}, 1},
      {"33 modem status reads", {{MSR, 33}}, 2},
      {"a modem control read between", {{LSR, 10}, {MCR, 1}, {LSR, 10}}, 0},
      {"the same modem control written between", {{LSR, 10}, {MCR, 1, true}, {LSR, 10}}, 0},
      {"a byte sent between", {{LSR, 10}, {RBR, 1, true}, {LSR, 10}}, 0},
      {"line and modem status in turn", {{LSR, 1}, {MSR, 1}, {LSR, 1}, {MSR, 1}, {LSR, 1}, {MSR, 1}}, 0},
  };
  for (auto& c : cases) {
    inportb(MSR);
    inportb(SCR);  // neither status: the count starts afresh
    uint64_t before = machine.clock->waits();
    for (const Access& a : c.accesses)
      for (int i = 0; i < a.times; ++i) {
        if (a.write) outportb(a.port, a.port == MCR ? 0x03 : 'x');
        else inportb(a.port);
      }
    EXPECT_EQ(machine.clock->waits() - before, c.waits) << c.what;
  }
  settle();
  line().received.clear();
}

// Every byte empties the holding register again: the transmitter interrupt
// is pending after each one, and a request line that is up falls and rises,
// so the 8259 sees a new request for what is still pending.
TEST_F(UartModelTest, EachByteSentRaisesTheTransmitterInterruptAgain) {
  outportb(IER, 0x02);
  for (char c : std::string("abc")) {
    EXPECT_EQ(inportb(IIR), 0xC2) << c;
    EXPECT_EQ(inportb(IIR), 0xC1) << "cleared by reading it";
    outportb(RBR, uint8_t(c));
  }
  outportb(IER, 0);
  settle();
  EXPECT_EQ(line().received, "abc");
}

int handled = 0;
void countingHandler() {
  ++handled;
  outportb(0x20, 0x20);  // leaves the byte in the chip
}

// A request line that is up falls and rises again with every byte sent, so
// the 8259 sees a new request for what is still pending.
TEST_F(UartModelTest, EachByteSentGivesTheControllerANewRequest) {
  struct {
    const char* what;
    uint8_t ier;
    std::string arriving;
  } cases[] = {{"a received byte waiting", 0x01, "x"}, {"the holding register empty", 0x02, ""}};
  INTVECT before = getvect(0x0B);
  setvect(0x0B, countingHandler);
  outportb(0x21, inportb(0x21) & ~0x08);
  for (auto& c : cases) {
    outportb(MCR, 0x0B);
    handled = 0;
    outportb(IER, c.ier);
    line().send(c.arriving);
    settle();
    EXPECT_EQ(handled, 1) << c.what;
    outportb(RBR, 'a');
    EXPECT_EQ(handled, 2) << c.what;
    outportb(RBR, 'b');
    EXPECT_EQ(handled, 3) << c.what;
    outportb(IER, 0);
    outportb(MCR, 0x03);
    drain();
    line().received.clear();
  }
  outportb(0x21, inportb(0x21) | 0x08);
  setvect(0x0B, before);
}

// Output goes to the endpoint a kilobyte at a time as the program sends it,
// the rest at the next wait.
TEST_F(UartModelTest, EachFullKilobyteReachesTheLineAtOnce) {
  struct {
    size_t sent, atOnce;
  } cases[] = {{1023, 0}, {1024, 1024}, {1025, 1024}, {2500, 2048}};
  for (auto& c : cases) {
    for (size_t i = 0; i < c.sent; ++i) outportb(RBR, uint8_t('0' + i % 10));
    EXPECT_EQ(line().received.size(), c.atOnce) << c.sent;
    settle();
    EXPECT_EQ(line().received.size(), c.sent) << c.sent;
    line().received.clear();
  }
}

TEST_F(UartModelTest, TransmittedBytesWaitForTheNextFlush) {
  for (char c : std::string("sent")) outportb(RBR, uint8_t(c));
  EXPECT_EQ(line().received, "") << "not flushed before a wait";
  EXPECT_EQ(inportb(LSR) & 0x60, 0x60);
  settle();
  EXPECT_EQ(line().received, "sent");
}

}  // namespace
