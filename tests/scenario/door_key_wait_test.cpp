// The key wait's limits: inactivity, the caller's time, and the clock passing midnight.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Frame;
using scenario::Result;

// Runs the whole door on a simulated machine and checks what ends a key wait: silence, time used
// up, or a lost carrier. Local runs go through localDoor, which types the caller's name before the
// test's own keys, since the logon would otherwise take them. Tests then judge the run by its
// length in simulated seconds and by the frames it recorded.
Door localDoor(std::function<void(sim::Machine&)> keys) {
  Door door;
  door.script = [keys](sim::Machine& m) {
    m.console->type("John Smith\r");
    keys(m);
  };
  return door;
}

// The message the door showed last before its end, in yellow on black.
void expectFinalMessage(const Result& r, const std::string& text) {
  // The ASSERT here returns from this helper alone, so the calling test still goes on to its
  // timing checks.
  const Frame* f = r.frameWith(text);
  ASSERT_NE(f, nullptr) << text;
  // Rows 24 and 25 belong to the sysop's status line, so the search stops at 23.
  for (int row = 1; row <= 23; ++row) {
    size_t at = f->row(row).find(text);
    if (at == std::string::npos) continue;
    EXPECT_EQ(at, 0u) << "the message starts a new line";
    EXPECT_EQ(scenario::frameAttr(*f, row, 1), 0x0E);
    return;
  }
}

TEST(KeyWait, ThreeQuietMinutesEndTheDoor) {
  Result r = scenario::run(localDoor([](sim::Machine&) {}));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  expectFinalMessage(r, "Keyboard input time has expired!");
  // Three periods of more than 60 whole seconds, the message's second and the
  // shutdown's second.
  EXPECT_GE(r.seconds(), 183.0);
  // Three periods of 61 seconds plus the two single seconds make 185, inside the window of 183 to
  // 187.
  EXPECT_LT(r.seconds(), 187.0);
}

TEST(KeyWait, AConsumedSysopKeyStartsTheCountAgain) {
  // The key comes 150 seconds into the run, before the limit, so the full three periods must
  // follow it: about 150 + 185 = 335 seconds.
  Result r = scenario::run(localDoor([](sim::Machine& m) { m.console->keyAt(m.clock->now() + 150'000, 0x4700); }));
  ASSERT_EQ(r.failure, "");
  expectFinalMessage(r, "Keyboard input time has expired!");
  EXPECT_GE(r.seconds(), 150.0 + 183.0);
  EXPECT_LT(r.seconds(), 150.0 + 187.0);
}

TEST(KeyWait, TimeTakenByF6EndsTheDoorAtTheNextPass) {
  Result r = scenario::run(localDoor([](sim::Machine& m) {
    // Each F6 takes 5 minutes, so twelve use up the 60 the caller starts with.
    for (int i = 0; i < 12; ++i) m.console->keyAt(m.clock->now() + 5000, 0x4000);
  }));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  expectFinalMessage(r, "Sorry, your time has expired!");
  EXPECT_LT(r.seconds(), 8.0);
}

TEST(KeyWait, LostCarrierEndsTheDoorAtOnceWithoutAMessage) {
  Door door;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = scenario::Caller().tribbsSys();
  door.args = {"REZADI.CFG"};
  door.script = [](sim::Machine& m) { m.line[0]->dropCarrierAt(m.clock->now() + 5000); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_GE(r.seconds(), 6.0);  // the shutdown's second after the loss
  EXPECT_LT(r.seconds(), 7.5);
  EXPECT_EQ(r.frameWith("expired"), nullptr);
}

TEST(KeyWait, MinutesOnCountsAcrossMidnight) {
  Door door = localDoor([](sim::Machine& m) {
    // From 23:59:30, 150 seconds lead to 00:02:00, so two minutes are on the clock. F7 also gives
    // 5 minutes, hence 60 + 5 - 2 = 63 left.
    m.console->keyAt(m.clock->now() + 150'000, 0x4100);  // F7 redraws the status line
    // Ends the title's wait; the frame checked below is the last one before this key.
    m.console->keyAt(m.clock->now() + 160'000, 'x');
  });
  door.setup.hour = 23;
  door.setup.minute = 59;
  door.setup.second = 30;
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  const Frame* f = r.frameBefore(160'000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->row(24).substr(65, 14), "Time On  :   2");
  EXPECT_EQ(f->row(25).substr(65, 14), "Time Left:  63");
}

}  // namespace
