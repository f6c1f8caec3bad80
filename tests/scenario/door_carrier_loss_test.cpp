// A caller who hangs up while the door is inside one of its nested waits
// (chat, the page's sweeps, the sysop's DOS shell): the door notices within
// a second and ends through its shutdown, with exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/app_paging.h"
#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Result;

Door remoteDoor(bool ansi) {
  Door door;
  scenario::Caller caller;
  caller.ansi = ansi;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
  door.args = {"REZADI.CFG"};
  return door;
}

// The shutdown ran: its second after the loss, and the local screen blank.
void expectShutdownAfter(const Result& r, uint64_t lostMs) {
  EXPECT_EQ(r.exitCode, 0);
  uint64_t end = r.endMs - r.bootMs;
  EXPECT_GE(end, lostMs + 1000);
  EXPECT_LE(end, lostMs + 2000) << "noticed within a second, then the shutdown's second";
  EXPECT_EQ(r.video, [] {
    std::string blank;
    for (int i = 0; i < 2000; ++i) blank += " \x07";
    return blank;
  }());
}

struct ChatCase {
  const char* name;
  bool ansi;  // split screen for an ANSI caller, line chat for a plain one
};

class ChatCarrierLoss : public ::testing::TestWithParam<ChatCase> {};

TEST_P(ChatCarrierLoss, EndsTheChatAndTheDoor) {
  Door door = remoteDoor(GetParam().ansi);
  door.script = [](sim::Machine& m) {
    m.console->keyAt(m.clock->now() + 5000, scenario::KEY_F10);
    m.line[0]->dropCarrierAt(m.clock->now() + 10'000);
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  expectShutdownAfter(r, 10'000);
  EXPECT_EQ(r.frameWith("expired"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Forms, ChatCarrierLoss,
                         ::testing::Values(ChatCase{"SplitScreen", true}, ChatCase{"LineChat", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PageCase {
  const char* name;
  uint64_t lostMs;  // since boot; "y" comes at 120 s, the sweeps from 122.5 s to 139 s
};

class PageCarrierLoss : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageCarrierLoss, EndsThePageAndTheDoorAndSilencesTheSpeaker) {
  paging::Visit v;
  v.remote = true;
  v.keys = "k2y";
  Door door = paging::door(v);
  auto script = door.script;
  uint64_t lost = GetParam().lostMs;
  door.script = [script, lost](sim::Machine& m) {
    m.line[0]->dropCarrierAt(m.clock->now() + lost);
    script(m);
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  expectShutdownAfter(r, lost);
  if (!r.tones.empty()) {
    EXPECT_EQ(r.tones.back().hz, 0u);
    EXPECT_LE(r.tones.back().ms, lost + 1000);  // machine milliseconds since boot
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, PageCarrierLoss,
                         ::testing::Values(PageCase{"AtTheYes", 121'000}, PageCase{"InTheSweeps", 125'000},
                                           PageCase{"AfterTheSweeps", 140'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellCarrierLoss, TheDoorEndsAsSoonAsTheShellReturns) {
  Door door = remoteDoor(true);
  door.script = [](sim::Machine& m) {
    m.console->keyAt(m.clock->now() + 5000, scenario::KEY_ALT_D);
    m.console->whileShellRuns = [&m] {
      m.clock->advance(30'000);
      m.line[0]->setCarrier(false);
    };
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  ASSERT_EQ(r.shells.size(), 1u);
  expectShutdownAfter(r, 35'000);
  // Nobody is left to see a repaint of the title.
  const scenario::Frame* title = r.frameWith("Compile Date");
  ASSERT_NE(title, nullptr);
  EXPECT_LT(title->ms - r.bootMs, 35'000u);
}

}  // namespace
