// Detection and release against each environment the machine can pretend to
// be; every case boots its own machine in a child process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/multitasker.h"
#include "tests/support/sim.h"

namespace {

// Filled by the hooks that recordCalls installs, as vector:AX in hex, so interrupt 15h with
// AX=101Ah is logged as "15:101A". It also collects the calls mtDetect makes, so a test of the
// release has to clear it first.
std::vector<std::string> calls;

// Seen before the machine's own answers, which come after it.
void recordCalls() {
  for (int vector : {0x15, 0x2F})
    pc::installService(vector, [vector](REGS& r, SREGS&) {
      char text[16];
      std::snprintf(text, sizeof text, "%02X:%04X", vector, r.x.ax);
      calls.push_back(text);
      // False leaves the call unanswered, so the machine's own service still gets it; true would
      // end it here.
      return false;
    });
}

// The environment is chosen before bootMachine runs, so the machine comes up with it already set.
sim::Machine boot(pc::Multitasker m) {
  pc::options().multitasker = m;
  recordCalls();
  sim::Machine machine = sim::bootMachine();
  pc::bootMultiplex();
  return machine;
}

// Runs the body in the child process of a death test. Failures recorded there do not reach the
// parent by themselves, so they are turned into exit code 1, which ExitedWithCode(0) then rejects.
template <class Body>
void onMachine(pc::Multitasker m, Body body) {
  EXPECT_EXIT(
      {
        sim::Machine machine = boot(m);
        body(machine);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

struct Case {
  pc::Multitasker environment;
  int16_t index;
  // The exact calls in order; an empty list means that releasing may not touch interrupt 15h or
  // 2Fh at all.
  std::vector<std::string> release;
};

TEST(MultitaskerTest, DetectsEachEnvironmentAndReleasesItsWay) {
  const Case cases[] = {
      {pc::Multitasker::none, 0, {}},
      {pc::Multitasker::desqview, 1, {"15:101A", "15:1000", "15:1025"}},
      {pc::Multitasker::windows, 2, {"2F:1680"}},
      {pc::Multitasker::os2_20, 3, {"2F:1680"}},
      {pc::Multitasker::os2_21, 4, {}},
  };
  for (const Case& c : cases) {
    onMachine(c.environment, [&](sim::Machine& machine) {
      EXPECT_EQ(mtDetect(), c.index);
      calls.clear();
      uint64_t waits = machine.clock->waits();
      mtRelease();
      EXPECT_EQ(calls, c.release);
      // Every release lets the machine wait for its next event.
      EXPECT_GT(machine.clock->waits(), waits);
    });
  }
}

TEST(MultitaskerTest, DesqviewOnTopOfWindowsIsDesqview) {
  onMachine(pc::Multitasker::desqview, [](sim::Machine&) {
    // A true return with AL=3 makes interrupt 2Fh report Windows as well, so index 1 instead of 2
    // shows that DESQview is preferred.
    pc::installService(0x2F, [](REGS& r, SREGS&) {
      if (r.x.ax != 0x1600) return false;
      r.h.al = 3;
      return true;
    });
    EXPECT_EQ(mtDetect(), 1);
  });
}

TEST(MultitaskerTest, PlainDosAnswers) {
  onMachine(pc::Multitasker::none, [](sim::Machine&) {
    REGS r{};
    r.h.ah = 0x30;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, 6);
    EXPECT_EQ(r.h.ah, 22);
    r = REGS{};
    // Function 2Bh sets the DOS date, and CX=4445h would be the year 17477, so plain DOS refuses
    // it with FFh.
    r.x.ax = 0x2B01;
    r.x.cx = 0x4445;
    r.x.dx = 0x5351;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, 0xFF);
    r = REGS{};
    r.x.ax = 0x1600;
    int86(0x2F, &r, &r);
    EXPECT_EQ(r.h.al, 0);
  });
}

TEST(MultitaskerTest, Os2BoxesReportTheirVersions) {
  for (auto [m, minor] : {std::pair{pc::Multitasker::os2_20, 0}, std::pair{pc::Multitasker::os2_21, 10}})
    onMachine(m, [minor = minor](sim::Machine&) {
      REGS r{};
      r.h.ah = 0x30;
      intdos(&r, &r);
      EXPECT_EQ(r.h.al, 20);
      EXPECT_EQ(r.h.ah, minor);
    });
}

}  // namespace
