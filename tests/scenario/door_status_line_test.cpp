// The sysop's status line and function keys during the title screen's key wait.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Frame;
using scenario::Result;

// An 80-column row of spaces with texts placed at 1-based columns.
std::string row(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string s(80, ' ');
  for (const auto& [column, text] : texts) s.replace(size_t(column - 1), text.size(), text);
  return s;
}

// A local run whose keys come at the given seconds after boot (0x0000: none).
Result runWithKeys(std::vector<std::pair<int, uint16_t>> keys) {
  Door door;
  door.script = [keys](sim::Machine& m) {
    m.console->type("John Smith\r");
    for (const auto& [second, key] : keys) m.console->keyAt(m.clock->now() + uint64_t(second) * 1000, key);
  };
  return scenario::run(door);
}

// True once the title screen has gone after ms: its key wait returned.
bool titleLeftAt(const Result& r, uint64_t ms) {
  bool shownBefore = false;
  for (const Frame& f : r.frames) {
    bool title = f.row(14).find("Compile Date : ") != std::string::npos;
    if (f.ms - r.bootMs < ms) shownBefore |= title;
    else if (title) return false;
  }
  return shownBefore;
}

void expectStatusAttributes(const Frame& f) {
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(scenario::frameAttr(f, r, c), 0x70) << r << "," << c;
}

const std::string callerRow24 =
    row({{2, "John Smith"}, {26, "Roreraz Sysop Paging Door (R)"}, {66, "Time On  :   0"}});
const std::string callerRow25 =
    row({{2, "Security Level: 0"}, {33, "[HOME] For Help"}, {52, "(LOCAL)"}, {66, "Time Left:  60"}});

TEST(StatusLine, CallerPageAndHelpPageWithHome) {
  Result r = runWithKeys({{5, scenario::KEY_HOME}, {10, scenario::KEY_HOME}, {15, 'x'}});
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);

  const Frame* first = r.frameBefore(5000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->row(24), callerRow24);
  EXPECT_EQ(first->row(25), callerRow25);
  expectStatusAttributes(*first);

  const Frame* help = r.frameBefore(10000);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->row(24), row({{2, "[F6] Take 5 Minutes"}, {30, "[ALT]+[D] Drop To DOS"}, {65, "[F9] Quit Door"}}));
  EXPECT_EQ(help->row(25), row({{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}}));
  expectStatusAttributes(*help);
  // The key was the sysop's: the title still waits.
  EXPECT_NE(help->row(23).find("Press Any Key To Continue"), std::string::npos);

  const Frame* back = r.frameBefore(15000);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->row(24), callerRow24);
  EXPECT_EQ(back->row(25), callerRow25);
}

TEST(StatusLine, F7AndF6ChangeTimeLeftAtOnceAndTheWaitGoesOn) {
  Result r = runWithKeys({{5, scenario::KEY_F7}, {10, scenario::KEY_F6}, {11, scenario::KEY_F6}, {15, 'x'}});
  ASSERT_EQ(r.failure, "");
  const Frame* more = r.frameBefore(10000);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->row(25).substr(65, 14), "Time Left:  65");
  EXPECT_NE(more->row(23).find("Press Any Key To Continue"), std::string::npos);
  const Frame* less = r.frameBefore(15000);
  ASSERT_NE(less, nullptr);
  EXPECT_EQ(less->row(25).substr(65, 14), "Time Left:  55");
  EXPECT_TRUE(titleLeftAt(r, 15000));
}

TEST(StatusLine, F9EndsTheDoorThroughTheShutdown) {
  Result r = runWithKeys({{5, scenario::KEY_F9}});
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.frameWith("Thank You For Using"), nullptr);
  // The shutdown waits a second and leaves the screen blank in grey on black.
  EXPECT_GE(r.endMs - r.bootMs, 6000u);
  EXPECT_LT(r.endMs - r.bootMs, 7000u);
  for (size_t i = 0; i < 4000; i += 2) {
    ASSERT_EQ(r.video[i], ' ') << i;
    ASSERT_EQ(r.video[i + 1], 7) << i;
  }
}

TEST(StatusLine, AnUnusedFunctionKeyReachesTheWaitAsAKey) {
  Result r = runWithKeys({{5, scenario::KEY_F1}});
  ASSERT_EQ(r.failure, "");
  // The title's wait returned and the door went on past the shutdown's second.
  EXPECT_TRUE(titleLeftAt(r, 5000));
  EXPECT_GT(r.endMs - r.bootMs, 7000u);
}

}  // namespace
