/*
 * Drives the PC kernel through the calls a guest program makes: exit routines, software and
 * hardware interrupts, ports, the clock and power cycling. The fixture boots a machine before each
 * test. Handlers and exit routines capture nothing, so they leave what they saw in file-level
 * variables. Where the program must end, EXPECT_EXIT runs it in a child process, and the replaced
 * process exit turns those variables into an exit code or stderr text for the parent to judge.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

class KernelTest : public ::testing::Test {
 protected:
  // A new machine for every test: none depends on what another left.
  void SetUp() override {
    pc::powerOff();
    sim::Setup setup;
    // EveryPortWriteIsRecordedInOrder reads machine.portWrites, which depends on this option.
    setup.recordPortWrites = true;
    machine = sim::bootMachine(setup);
  }
  static sim::Machine machine;
};
sim::Machine KernelTest::machine;

std::string order;

TEST_F(KernelTest, ExitRoutinesRunInReverseOrderOfRegistration) {
  EXPECT_EXIT(
      {
        pc::setProcessExit([](int code) {
          // EXPECT_EXIT matches its pattern against stderr, so the order must be printed before
          // _Exit ends the child.
          std::fputs(order.c_str(), stderr);
          std::_Exit(code);
        });
        rtAtExit([] { order += "first "; });
        rtAtExit([] { order += "second "; });
        rtExit(3);
      },
      ::testing::ExitedWithCode(3), "second first");
}

// The first service claims the call only when AH is 1. With AH 2 it returns false and the second
// one runs and sets BX; with AH 1 the chain stops after the first.
TEST_F(KernelTest, SoftwareInterruptsReachTheirServicesInOrder) {
  std::vector<int> calls;
  pc::installService(0x60, [&](REGS& r, SREGS&) {
    calls.push_back(1);
    return r.h.ah == 1;
  });
  pc::installService(0x60, [&](REGS& r, SREGS&) {
    calls.push_back(2);
    r.x.bx = 0x1234;
    return true;
  });
  REGS in{}, out{};
  in.h.ah = 2;
  int86(0x60, &in, &out);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(out.x.bx, 0x1234);
  in.h.ah = 1;
  calls.clear();
  int86(0x60, &in, &out);
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(KernelTest, ServiceCodeIsReadableThroughTheVector) {
  pc::installService(0x61, [](REGS&, SREGS&) { return true; });
  // Offsets 6 and 7 hold 54h and 19h; peek reads them low byte first, giving 1954h.
  pc::setServiceCode(0x61, {0xEB, 0x06, 0, 0, 0, 0, 0x54, 0x19});
  INTVECT v = getvect(0x61);
  EXPECT_EQ(peek(v.seg, uint16_t(v.off + 6)), 0x1954);
}

int delivered = 0;
void countingHandler() {
  ++delivered;
  // The end of interrupt: without it the controller holds IRQ 4 in service and blocks the next
  // one.
  outportb(0x20, 0x20);
}

TEST_F(KernelTest, HardwareInterruptsNeedUnmaskingEnabledFlagAndEndOfInterrupt) {
  INTVECT old = getvect(0x0C);
  // IRQ 4 arrives at vector 8 + 4 = 0Ch, and its mask is bit 4 (10h) of port 21h.
  setvect(0x0C, countingHandler);
  delivered = 0;
  pc::setIrq(4, true);
  pc::entryPoint();
  EXPECT_EQ(delivered, 0) << "masked";
  // Must precede the unmasking, because the request raised above is still pending and port calls
  // are entry points too.
  disable();
  outportb(0x21, uint8_t(inportb(0x21) & ~0x10));
  pc::entryPoint();
  EXPECT_EQ(delivered, 0) << "interrupts disabled";
  pc::setIrq(4, false);
  enable();
  EXPECT_EQ(delivered, 0) << "request withdrawn before enable";
  pc::setIrq(4, true);
  pc::entryPoint();
  // Lowered before the second entry point, so the one request is counted once.
  pc::setIrq(4, false);
  pc::entryPoint();
  EXPECT_EQ(delivered, 1);
  outportb(0x21, uint8_t(inportb(0x21) | 0x10));
  setvect(0x0C, old);
}

// A termination signal that comes while a handler runs, or while the
// program has interrupts off, ends the program on the main line with
// interrupts on: there the exit routines can still receive (an XON, a key).
bool inHandler = false;
bool interruptsWereOff = false;
// Starts true so that an exit that skips the routine fails as well.
bool exitRanInside = true;

// An exit taken too early, at the port read, would find inHandler still true.
void handlerThatIsInterrupted() {
  inHandler = true;
  pc::requestExit(0);
  inportb(0x21);  // an entry point inside the handler
  inHandler = false;
  outportb(0x20, 0x20);
}

TEST_F(KernelTest, AnExitRequestedInsideAHandlerRunsAfterIt) {
  // The child ends with 0 if the routine ran after the handler, 1 if inside it, and 2 if no exit
  // came.
  EXPECT_EXIT(
      {
        setvect(0x0C, handlerThatIsInterrupted);
        outportb(0x21, uint8_t(inportb(0x21) & ~0x10));
        pc::setProcessExit([](int code) { std::_Exit(code == 0 && !exitRanInside ? 0 : 1); });
        rtAtExit([] { exitRanInside = inHandler; });
        pc::setIrq(4, true);
        pc::entryPoint();
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(KernelTest, AnExitRequestedWithInterruptsOffRunsAtEnable) {
  // The flag drops just before enable(), so an exit at the port read records true and ends with 1,
  // one at enable() with 0.
  EXPECT_EXIT(
      {
        pc::setProcessExit([](int code) { std::_Exit(code == 0 && !exitRanInside ? 0 : 1); });
        rtAtExit([] { exitRanInside = interruptsWereOff; });
        disable();
        interruptsWereOff = true;
        pc::requestExit(0);
        inportb(0x21);
        interruptsWereOff = false;
        enable();
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(KernelTest, EveryPortWriteIsRecordedInOrder) {
  // Drops whatever was recorded before this point, so the list compared holds these writes alone.
  machine.portWrites->clear();
  outportb(0x3F8, 0x41);
  // A word write becomes two byte writes, low byte to the port and high byte to the next.
  outport(0x2F8, 0x1234);
  EXPECT_EQ(*machine.portWrites,
            (std::vector<sim::PortWrite>{{0x3F8, 0x41}, {0x2F8, 0x34}, {0x2F9, 0x12}}));
}

TEST_F(KernelTest, DelayMovesTheVirtualClockAndTheTickCounter) {
  uint32_t start = rtClockMs();
  uint16_t ticks = peek(0x40, 0x6C);
  delay(1000);
  EXPECT_EQ(rtClockMs() - start, 1000u);
  // The cast keeps the difference right when the low word of the counter wraps. At about 18.2
  // ticks a second, 1000 ms spans 18 or 19, depending on where in a tick it starts.
  uint16_t elapsed = uint16_t(peek(0x40, 0x6C) - ticks);
  EXPECT_GE(elapsed, 18);
  EXPECT_LE(elapsed, 19);
}

// Distinct guest handlers (bodies that differ, so none is folded into another).
int handlerRan = -1;
template <size_t... N>
std::array<ISR, sizeof...(N)> handlers(std::index_sequence<N...>) {
  // The unary plus turns each lambda into a plain function pointer.
  return {+[] { handlerRan = int(N); }...};
}

TEST_F(KernelTest, AMachineFaultEndsThroughTheExitListWithItsReasonOnTheConsole) {
  // Replacing the handler of one vector still uses up room for distinct handlers, so the loop must
  // fault before its end; code 2 means all 100 fitted.
  EXPECT_EXIT(
      {
        sim::reportConOnExit(machine);
        rtAtExit([] { std::fputs("exit routine ran; ", stderr); });
        for (ISR handler : handlers(std::make_index_sequence<100>())) setvect(0x60, handler);
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(pc::kMachineFaultExit),
      "exit routine ran; .*machine fault: more interrupt handlers");
}

// A new machine after power-off, whatever the last one did: no exit
// routine, no guest handler, no memory, no key, no open FOSSIL port.
bool oldRoutineRan = false;

TEST_F(KernelTest, PowerOffAndBootGiveANewMachine) {
  // Everything is dirtied first, then checked after the second boot. The handler is only
  // installed, never called, and rtExit must not reach the routine registered before power-off.
  EXPECT_EXIT(
      {
        rtAtExit([] { oldRoutineRan = true; });
        setvect(0x60, handlerThatIsInterrupted);
        pokeb(0x5000, 0, 0x42);
        machine.console->key(0x1E61);
        REGS r{};
        r.h.ah = 0x04;  // FOSSIL initialise COM1
        int86(0x14, &r, &r);
        r.h.ah = 0x01;  // the key reaches the BIOS buffer
        int86(0x16, &r, &r);

        pc::powerOff();
        sim::Machine fresh = sim::bootMachine();
        bool clean = getvect(0x60).seg == 0 && getvect(0x60).off == 0 && peekb(0x5000, 0) == 0;
        r = {};
        r.h.ah = 0x01;
        int86(0x16, &r, &r);
        clean = clean && (r.x.flags & 0x40);  // ZF: no key waiting
        r = {};
        r.h.ah = 0x03;  // status of a port nobody initialised
        int86(0x14, &r, &r);
        clean = clean && r.x.ax == 0;
        pc::setProcessExit([clean](int code) { std::_Exit(clean && !oldRoutineRan ? code : 1); });
        rtExit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
