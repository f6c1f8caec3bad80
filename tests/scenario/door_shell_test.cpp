// Alt+D: the DOS shell on the sysop's console, and the screens afterwards.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

using scenario::CallerScreen;
using scenario::Door;
using scenario::Frame;
using scenario::Result;

// Opens the DOS shell with Alt+D from the title screen and from the chat, then compares the
// screens recorded before and after it. Keys are set at fixed seconds, and each check takes the
// last frame before the next key, so every frame shows the settled result of the step before. F9
// ends each run. In ANSI mode the sysop's screen must come back, while a RIP display mode leaves
// it unpainted.
Door localDoor(const std::string& displayMode, std::vector<std::pair<int, uint16_t>> keys) {
  Door door;
  door.config.displayMode = displayMode;
  door.script = [keys](sim::Machine& m) {
    m.console->type("John Smith\r");
    for (const auto& [second, key] : keys) m.console->keyAt(m.clock->now() + uint64_t(second) * 1000, key);
  };
  return door;
}

TEST(DosShell, TheScreenComesBackInAnsiMode) {
  Result r = scenario::run(localDoor("ANSI", {{5, scenario::KEY_ALT_D}, {10, scenario::KEY_F9}}));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.shells.size(), 1u);
  const Frame* before = r.frameBefore(5000);
  const Frame* after = r.frameBefore(10000);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  // Proves the first frame really is the title; two blank screens would also compare as equal.
  ASSERT_NE(before->row(14).find("Compile Date : "), std::string::npos);
  EXPECT_TRUE(scenario::sameAsSaved(*before, *after));
}

TEST(DosShell, NothingIsRepaintedInARipDisplayMode) {
  Result r = scenario::run(localDoor("RIP", {{5, scenario::KEY_ALT_D}, {10, scenario::KEY_F9}}));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.shells.size(), 1u);
  const Frame* after = r.frameBefore(10000);
  ASSERT_NE(after, nullptr);
  // The shell's own notice is still in row 1, which shows that no saved screen was put over it.
  EXPECT_EQ(after->row(1).substr(0, 36), "Type EXIT to return to the door.....");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(after->row(row), std::string(80, ' ')) << row;
}

TEST(DosShell, InsideTheChatTheChatScreenComesBackAndTheChatGoesOn) {
  Door door;
  scenario::Caller caller;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
  door.args = {"REZADI.CFG"};
  door.script = [](sim::Machine& m) {
    // All the times below count from this one reading, which keeps the steps a second or more
    // apart and in order.
    uint64_t boot = m.clock->now();
    m.console->keyAt(boot + 5000, scenario::KEY_F10);
    for (char c : std::string("abc")) m.console->keyAt(boot + 6000, uint16_t(c));
    m.console->keyAt(boot + 7000, scenario::KEY_ALT_D);
    // This key comes over the caller's line, not the console, after the shell has closed and
    // before Esc ends the chat.
    m.line[0]->sendAt(boot + 8000, "z");
    m.console->keyAt(boot + 9000, scenario::KEY_ESC);
    m.console->keyAt(boot + 10000, scenario::KEY_F9);
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.shells.size(), 1u);
  const Frame* chat = r.frameBefore(7000);
  const Frame* afterShell = r.frameBefore(8000);
  ASSERT_NE(chat, nullptr);
  ASSERT_NE(afterShell, nullptr);
  // The trailing space shows that nothing follows the three typed letters.
  ASSERT_EQ(chat->row(1).substr(0, 4), "abc ");
  EXPECT_TRUE(scenario::sameAsSaved(*chat, *afterShell));

  // The chat goes on; Alt+D was a used sysop key, so the next key, the
  // caller's, lands in the sysop's half.
  const Frame* going = r.frameBefore(9000);
  ASSERT_NE(going, nullptr);
  EXPECT_EQ(going->row(1).substr(0, 5), "abcz ");
  // Column 4 holds the z; its attribute tells whose half it was written in.
  EXPECT_EQ(scenario::frameAttr(*going, 1, 4), 0x0F);

  // The chat's own end gives back the title on both sides.
  const Frame* title = r.frameBefore(5000);
  const Frame* end = r.frameBefore(10000);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(scenario::sameAsSaved(*title, *end));
  // Replays the caller's bytes only as far as the form feed, to get the screen as it stood before
  // the chat.
  CallerScreen before = scenario::callerBefore(r, "\f");
  CallerScreen after = scenario::callerAtEnd(r);
  // The status rows and columns 79 and 80 are left out of the comparison. The cursor is checked as
  // well, because the door's next output starts from there.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(after.row(row).substr(0, 78), before.row(row).substr(0, 78)) << row;
  EXPECT_EQ(after.cursorRow, before.cursorRow);
  EXPECT_EQ(after.cursorCol, before.cursorCol);
}

}  // namespace
