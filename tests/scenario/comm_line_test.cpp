// A remote caller on COM1, through the FOSSIL driver and the door's own UART
// driver: line ends on the wire, carrier loss at a key wait, and the RIP
// probe's waits.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Result;

// Runs the whole door against a simulated serial caller and judges it by the bytes that reached
// the caller, the frames drawn locally and the simulated clock. Each test gets its door from
// remoteDoor, runs it to the end and checks the failure text before anything else. No quit key is
// scripted: a scheduled carrier drop or the door's own keyboard timeout ends the run.
const std::string kTitle = "Roreraz Sysop Paging Service";
// After the query ESC [ ! come three backspace-space-backspace groups, one for each of its
// characters, to wipe what a terminal without RIP may have printed.
const std::string kQuery = "\x1b[!\b \b\b \b\b \b";

Door remoteDoor(const std::string& portLine, long baud = 2400) {
  Door door;
  scenario::Caller caller;
  caller.baudRate = baud;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
  door.args = {"REZADI.CFG"};
  door.config.portLine = portLine;
  return door;
}

class LineScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(LineScenario, CarrierLossAtTheTitleEndsTheDoorWithoutMoreOutput) {
  Door door = remoteDoor(GetParam());
  door.script = [](sim::Machine& m) { m.line[0]->dropCarrierAt(m.clock->now() + 20'000); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  // Noticed at once, then the shutdown's second.
  EXPECT_GE(r.seconds(), 21.0);
  EXPECT_LT(r.seconds(), 22.5);
  // The shutdown's clear is drawn locally only: the last clear the caller saw
  // came before the title.
  size_t title = r.callerBytes.find(kTitle);
  ASSERT_NE(title, std::string::npos);
  // With no clear at all rfind gives npos, the largest size_t, so this fails then too.
  EXPECT_LT(r.callerBytes.rfind("\x1b[2J"), title);
  EXPECT_NE(r.frameWith(kTitle), nullptr);
}

TEST_P(LineScenario, KeysFromTheCallerReachTheDoor) {
  Door door = remoteDoor(GetParam());
  door.script = [](sim::Machine& m) {
    m.line[0]->sendAt(m.clock->now() + 5'000, " ");
    m.line[0]->dropCarrierAt(m.clock->now() + 60'000);
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  size_t title = r.callerBytes.find(kTitle);
  ASSERT_NE(title, std::string::npos);
  EXPECT_NE(r.callerBytes.find("\x1b[2J", title), std::string::npos) << "the door went past the title";
}

TEST_P(LineScenario, LineFeedsGoOutAsLfCr) {
  Result r = scenario::run(remoteDoor(GetParam()));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.callerBytes.find("\n\rKeyboard input time has expired!\n\r"), std::string::npos);
  // Two line feeds in a row would go out as \n\r\n\r, which contains \r\n, so this also needs a
  // stream without such pairs.
  EXPECT_EQ(r.callerBytes.find("\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LineScenario, ::testing::Values("FOSSIL", "0"),
                         [](const auto& info) { return info.param == "FOSSIL" ? "Fossil" : "Uart"; });

struct Probe {
  long baud;
  double waitSeconds;
};

class RipProbeScenario : public ::testing::TestWithParam<Probe> {};

TEST_P(RipProbeScenario, SilentTerminalFallsBackToAnsiAfterTheWait) {
  Door door = remoteDoor("0", GetParam().baud);
  door.config.displayMode = "RIP";
  door.script = [](sim::Machine& m) { m.line[0]->dropCarrierAt(m.clock->now() + 30'000); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  ASSERT_EQ(r.callerBytes.rfind(kQuery, 0), 0u);
  // The query's own "!" is followed by a backspace, so it cannot match here.
  EXPECT_EQ(r.callerBytes.find("!|"), std::string::npos) << "no RIPscrip to an ANSI caller";
  const scenario::Frame* title = r.frameWith(kTitle);
  ASSERT_NE(title, nullptr);
  double shownAt = double(title->ms - r.bootMs) / 1000.0;
  // The title must appear within the second after the wait: from 3.0 s to under 4.0 s at 2400
  // baud, from 6.0 s to under 7.0 s at 1200.
  EXPECT_GE(shownAt, GetParam().waitSeconds);
  EXPECT_LT(shownAt, GetParam().waitSeconds + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RipProbeScenario, ::testing::Values(Probe{2400, 3.0}, Probe{1200, 6.0}),
                         [](const auto& info) { return "At" + std::to_string(info.param.baud); });

}  // namespace
