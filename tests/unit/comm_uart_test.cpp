// The direct UART driver programming the machine's 8250/16550, PIC and
// vectors, with a scripted caller on the line.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "comm/comm.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

// Runs the door's own UART driver on simulated hardware and checks both ends: the chip, interrupt
// controller and vector state it programs, and the bytes and line settings the scripted caller
// sees. Most tests open COM2 on its standard interrupt, let the machine wait so that interrupts
// deliver input, then inspect registers or the line. The machine outlives each test, so closing
// the port in TearDown and undoing changes to the line matter to the tests that follow. Tests that
// drop carrier run in a child process for the same reason.
class UartDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (machine.clock) return;  // one machine for both suites
    sim::Setup setup;
    setup.lines[0] = setup.lines[1] = true;
    machine = sim::bootMachine(setup);
    pc::bootUart();
  }

  void SetUp() override {
    comSettings = ComSettings{};
    comSettings.baudRate = 38400;
    comSettings.useFossil = 0;
  }

  void TearDown() override { comClose(); }

  // Lets the machine wait a few times, so the caller's bytes come in.
  static void settle() {
    for (int i = 0; i < 4; ++i) delay(5);
  }

  // Takes only what has already arrived, so settle must come first.
  static std::string readAll() {
    std::string s;
    while (comCharReady()) s.push_back(char(comReadChar()));
    return s;
  }

  // The settings must be in place before comOpen. An irq of 0 selects the port's standard line.
  static void open(int16_t port, int16_t irq) {
    comSettings.comPort = port;
    comSettings.irq = irq;
    comOpen(port);
    comSetLine(38400, 8, 0, 1);
  }

  static sim::Machine machine;
};
sim::Machine UartDriverTest::machine;

TEST_F(UartDriverTest, Com2OnItsStandardLineUsesVector0BAndMask08OfTheMaster) {
  INTVECT before = getvect(0x0B);
  uint8_t masterBefore = pc::picMask(0);
  open(2, 0);
  EXPECT_NE(getvect(0x0B), before);
  EXPECT_EQ(pc::picMask(0) & 0x08, 0);
  // With bit 3 forced on both sides, this checks that the other seven lines kept their masks.
  EXPECT_EQ(pc::picMask(0) | 0x08, masterBefore | 0x08);
  // DTR, RTS and OUT2; on a PC the chip's interrupt reaches the controller only while OUT2 is set.
  EXPECT_EQ(inportb(0x2F8 + 4) & 0x0B, 0x0B);
  // Only the received-data interrupt is enabled.
  EXPECT_EQ(inportb(0x2F8 + 1), 0x01);
  EXPECT_EQ(inportb(0x2F8 + 2) & 0xC0, 0xC0) << "FIFO on";

  machine.line[1]->send("hi");
  settle();
  EXPECT_EQ(readAll(), "hi");
  EXPECT_EQ(comReadChar(), -1);
}

TEST_F(UartDriverTest, Com1OnLine10UsesTheSlaveAndEndsInterruptsOnBothControllers) {
  pc::setUartIrq(1, 10);
  INTVECT before = getvect(0x72);
  open(1, 10);
  EXPECT_NE(getvect(0x72), before);
  EXPECT_EQ(pc::picMask(1) & 0x04, 0);
  // Without an end of interrupt on either controller the second byte could
  // never be delivered.
  for (const char* text : {"a", "b", "c"}) {
    machine.line[0]->send(text);
    settle();
    EXPECT_EQ(readAll(), text);
  }
  comClose();
  EXPECT_EQ(getvect(0x72), before);
  EXPECT_EQ(pc::picMask(1) & 0x04, 0x04);
  // Back to COM1's usual line, as the machine is shared.
  pc::setUartIrq(1, 4);
}

struct DivisorCase {
  int32_t speed;
  uint16_t divisor;
};

class UartDivisorTest : public UartDriverTest, public ::testing::WithParamInterface<DivisorCase> {};

TEST_P(UartDivisorTest, SpeedProgramsTheDivisorLatch) {
  open(2, 0);
  comSetSpeed(GetParam().speed);
  uint8_t lcr = inportb(0x2FB);
  EXPECT_EQ(lcr, 0x03);
  // Bit 7 of line control turns the first two registers into the divisor latch. It must be cleared
  // again below, or data and interrupt-enable accesses would hit the divisor.
  outportb(0x2FB, lcr | 0x80);
  uint16_t divisor = uint16_t(inportb(0x2F8) | inportb(0x2F9) << 8);
  outportb(0x2FB, lcr);
  EXPECT_EQ(divisor, GetParam().divisor);
  // The divisor divides 115200: 3 gives 38400, and 384 gives 300 and needs the high byte too.
  EXPECT_EQ(machine.line[1]->speed, 115200 / GetParam().divisor);
  EXPECT_EQ(machine.line[1]->format, "8N1");
}

INSTANTIATE_TEST_SUITE_P(Speeds, UartDivisorTest,
                         ::testing::Values(DivisorCase{38400, 3}, DivisorCase{2400, 48}, DivisorCase{115200, 1},
                                           DivisorCase{300, 384}));

TEST_F(UartDriverTest, FormatBecomesLineControl) {
  open(2, 0);
  struct {
    int16_t data, parity, stop;
    uint8_t lcr;
    // Parity is 0 for none, 1 for even, 2 for odd. 7E1 is 0x02 for seven bits, 0x08 for parity and
    // 0x10 for even, together 0x1A; in 7O2 the second stop bit adds 0x04 instead, giving 0x0E.
    const char* format;
  } cases[] = {{8, 0, 1, 0x03, "8N1"}, {7, 1, 1, 0x1A, "7E1"}, {7, 2, 2, 0x0E, "7O2"}, {5, 0, 1, 0x00, "5N1"}};
  for (auto& c : cases) {
    comSetFormat(c.data, c.parity, c.stop);
    EXPECT_EQ(inportb(0x2FB), c.lcr);
    EXPECT_EQ(machine.line[1]->format, c.format);
  }
  // Out of range: nothing changes.
  for (auto bad : {std::array<int16_t, 3>{9, 0, 1}, {8, 3, 1}, {8, 0, 3}, {4, 0, 1}}) {
    comSetFormat(bad[0], bad[1], bad[2]);
    EXPECT_EQ(inportb(0x2FB), 0x00);
  }
}

TEST_F(UartDriverTest, CloseLeavesDtrUpAndGivesTheVectorBack) {
  INTVECT before = getvect(0x0B);
  open(2, 0);
  comClose();
  EXPECT_EQ(getvect(0x0B), before);
  EXPECT_EQ(pc::picMask(0) & 0x08, 0x08);
  uint8_t mcr = inportb(0x2FC);
  EXPECT_EQ(mcr & 0x01, 0x01) << "DTR";
  // With OUT2 down the chip can no longer interrupt once the old vector is back, while DTR stays
  // up so the caller is not hung up.
  EXPECT_EQ(mcr & 0x0A, 0x00) << "RTS and OUT2";
  EXPECT_EQ(inportb(0x2F9), 0x00);
  EXPECT_EQ(inportb(0x2FA) & 0xC0, 0x00) << "FIFO off";
  EXPECT_TRUE(machine.line[1]->dtr);
  EXPECT_FALSE(machine.line[1]->rts);
  comClose();  // a second close does nothing
  EXPECT_EQ(getvect(0x0B), before);
}

TEST_F(UartDriverTest, SendsReachTheLine) {
  open(2, 0);
  comSendString("door");
  comSendChar(0xFF);
  settle();
  EXPECT_EQ(machine.line[1]->received, "door\xff");
  machine.line[1]->received.clear();
}

TEST_F(UartDriverTest, OutputWithACarrierTestPerByteNeverWaits) {
  open(2, 0);
  uint64_t start = machine.clock->now();
  for (int i = 0; i < 3000; ++i)
    if (comCarrier()) comSendChar('o');
  EXPECT_EQ(machine.clock->now(), start);
  settle();
  EXPECT_EQ(machine.line[1]->received, std::string(3000, 'o'));
  machine.line[1]->received.clear();
}

TEST_F(UartDriverTest, XoffHoldsTransmissionUntilXonOrAnyOtherByte) {
  open(2, 0);
  sim::ScriptLine& line = *machine.line[1];
  // The first round is released by XON, the second by an ordinary byte.
  for (const char* release : {"\x11", "k"}) {
    line.send("\x13");
    settle();
    uint64_t at = machine.clock->now() + 5000;
    line.sendAt(at, release);
    comSendChar('x');
    // comSendChar itself sat through the hold, so the clock has reached the release five seconds
    // later.
    EXPECT_GE(machine.clock->now(), at);
    settle();
    EXPECT_EQ(line.received, "x");
    line.received.clear();
  }
  EXPECT_EQ(readAll(), "k") << "XON and XOFF are not stored, other bytes are";
}

TEST_F(UartDriverTest, XoffWaitEndsWithCarrier) {
  // In the child the carrier goes at seven seconds and no XON ever comes, so only the loss of
  // carrier can end the wait.
  EXPECT_EXIT(
      {
        open(2, 0);
        sim::ScriptLine& line = *machine.line[1];
        line.send("\x13");
        settle();
        uint64_t at = machine.clock->now() + 7000;
        line.dropCarrierAt(at);
        comSendChar('x');
        std::_Exit(machine.clock->now() >= at && !comCarrier() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(UartDriverTest, CtsHeldLowDropsTheByteAfterTheAllowance) {
  open(2, 0);
  sim::ScriptLine& line = *machine.line[1];
  line.setClearToSend(false);
  // The low word of the BIOS tick count, which runs at about 18.2 a second; 2160 ticks are close
  // to two minutes.
  uint16_t ticksBefore = peek(0x40, 0x6C);
  comSendChar('x');
  // The 16-bit difference holds across a wrap: from 65000 to 1624 is still 2160.
  uint16_t used = uint16_t(peek(0x40, 0x6C) - ticksBefore);
  line.setClearToSend(true);
  EXPECT_GE(used, 2160);
  EXPECT_LE(used, 2170);
  comSendChar('y');
  settle();
  // The 'x' was given up, not queued, so it does not follow once CTS is back.
  EXPECT_EQ(line.received, "y");
  line.received.clear();
}

TEST_F(UartDriverTest, FullRingDropsNewBytesAndKeepsTheUnreadOnes) {
  open(2, 0);
  std::string flood;
  for (int i = 0; i < 1500; ++i) flood.push_back(char('a' + i % 26));
  // The count is not reset between tests, so only its growth is compared.
  uint16_t droppedBefore = uartDropped();
  machine.line[1]->send(flood);
  for (int i = 0; i < 10; ++i) settle();
  // Nothing is read while the flood comes in. A 1024-byte ring with one slot kept free holds the
  // first 1023 bytes, and the other 477 are counted as dropped.
  EXPECT_EQ(readAll(), flood.substr(0, 1023));
  EXPECT_EQ(uint16_t(uartDropped() - droppedBefore), 1500 - 1023);
}

TEST_F(UartDriverTest, CarrierFollowsTheLine) {
  // No wait lies between the drop and the second test, so comCarrier must see the line as it is
  // now.
  EXPECT_EXIT(
      {
        open(2, 0);
        bool before = comCarrier();
        machine.line[1]->setCarrier(false);
        std::_Exit(before && !comCarrier() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
