// F10 chat with a caller on the line: the split screen for ANSI callers, the
// line chat for plain ones, and both screens given back as they were.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

using scenario::CallerScreen;
using scenario::Door;
using scenario::Frame;
using scenario::Result;

// Plays timed sysop keys and caller bytes into the door and checks the chat on both sides of the
// line. A Script holds the two schedules; remoteDoor turns them into events counted from boot, and
// scenario::run plays them out. Tests then pick local frames by time with frameBefore and compare
// them with the caller's screen rebuilt from the bytes sent. F9 closes each script, so a frame
// taken just before it shows the last state of the chat or of the screen given back.
struct Script {
  // (second after boot, BIOS key)
  std::vector<std::pair<int, uint16_t>> keys;
  // (second after boot, caller bytes)
  std::vector<std::pair<int, std::string>> caller;
};

Door remoteDoor(const Script& script, bool ansi = true) {
  Door door;
  scenario::Caller caller;
  caller.ansi = ansi;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
  door.args = {"REZADI.CFG"};
  // The schedule is captured by value because this callback runs later, inside scenario::run, when
  // the caller's Script may be gone.
  door.script = [script](sim::Machine& m) {
    uint64_t boot = m.clock->now();
    for (const auto& [second, key] : script.keys) m.console->keyAt(boot + uint64_t(second) * 1000, key);
    for (const auto& [second, bytes] : script.caller) m.line[0]->sendAt(boot + uint64_t(second) * 1000, bytes);
  };
  return door;
}

// Enter carries its BIOS scan code, 0x1C over 0x0D; other characters go in with a zero scan code.
// The loop variable is unsigned so that a byte above 0x7F is not sign-extended into the high byte:
// 0xCD would become 0xFFCD. The keys are appended whatever their time, so a script may list its F9
// at 20 s before text typed at 6 s.
void typeAt(Script& s, int second, const std::string& text) {
  for (unsigned char c : text) s.keys.push_back({second, uint16_t(c == '\r' ? 0x1C0D : c)});
}

using scenario::callerAtEnd;
using scenario::callerBefore;

// Both ends are included: columns 1 to 32 give 32 characters and 46 to 80 give 35, which with the
// 13 of the chat label fill the 80 columns.
std::string rule(char fill, int from, int to) { return std::string(size_t(to - from + 1), fill); }

// Compares rows 1 to 23 without the last two columns of row 23. An ASSERT in a helper returns from
// the helper only, so the first differing cell skips the cursor checks here while the calling test
// carries on.
void expectSameCaller(const CallerScreen& a, const CallerScreen& b) {
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= (r == 23 ? 78 : 80); ++c) {
      ASSERT_EQ(a.ch(r, c), b.ch(r, c)) << r << "," << c;
      ASSERT_EQ(scenario::looks(a.ch(r, c), a.attr(r, c)), scenario::looks(b.ch(r, c), b.attr(r, c))) << r << "," << c;
    }
  EXPECT_EQ(a.cursorRow, b.cursorRow);
  EXPECT_EQ(a.cursorCol, b.cursorCol);
}

TEST(SplitChat, DividerCursorsAndTheCallersFirstKey) {
  Script s{{{5, scenario::KEY_F10}, {8, scenario::KEY_F9}}, {{6, "a"}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);

  const Frame* opened = r.frameBefore(6000);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->row(11), rule('\xCD', 1, 32) + "[ Chat Mode ]" + rule('\xCD', 46, 80));
  // The brackets stand at columns 33 and 45 in the rule's colour; only the 11 characters between
  // them, 34 to 44, have the label's.
  for (int c = 1; c <= 80; ++c)
    EXPECT_EQ(scenario::frameAttr(*opened, 11, c), c >= 34 && c <= 44 ? 0x0A : 0x0E) << c;
  EXPECT_EQ(opened->cursorRow, 1);
  EXPECT_EQ(opened->cursorCol, 1);

  const Frame* typed = r.frameBefore(8000);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(scenario::frameChar(*typed, 12, 1), 'a');
  EXPECT_EQ(scenario::frameAttr(*typed, 12, 1), 0x0B);
  EXPECT_EQ(typed->cursorRow, 12);
  EXPECT_EQ(typed->cursorCol, 2);
  // The caller's final screen can stand for the one at 8 s because the shutdown's clear is drawn
  // locally and never goes down the line.
  EXPECT_TRUE(scenario::callerShows(callerAtEnd(r), *typed));
}

// Lines S101 to S111 are typed with ten Enters, the last line left open. Rows 1 to 10 hold the
// first ten; going past row 10 moves the half up by six, so S107 to S110 land on rows 1 to 4 and
// S111 goes on row 5, with rows 6 to 10 blank. The divider on row 11 must not move.
TEST(SplitChat, TheEleventhSysopLineScrollsTheTopHalf) {
  Script s{{{5, scenario::KEY_F10}, {20, scenario::KEY_F9}}, {}};
  std::string lines;
  for (int i = 1; i <= 11; ++i) lines += "S" + std::to_string(100 + i) + (i < 11 ? "\r" : "");
  typeAt(s, 6, lines);
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  const Frame* f = r.frameBefore(20000);
  ASSERT_NE(f, nullptr);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(f->row(row).substr(0, 5), "S" + std::to_string(106 + row) + " ") << row;
  EXPECT_EQ(f->row(5).substr(0, 5), "S111 ");
  for (int row = 6; row <= 10; ++row) EXPECT_EQ(f->row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(f->row(11).substr(32, 13), "[ Chat Mode ]");
  EXPECT_EQ(f->cursorRow, 5);
  EXPECT_EQ(f->cursorCol, 5);
  EXPECT_TRUE(scenario::callerShows(callerAtEnd(r), *f));
}

// The 74 x's and the space fill columns 1 to 75, so "hell" takes 76 to 79 and the "o" would land
// on 80. That key triggers the wrap: the started word is wiped from row 12 and set again on row
// 13, in the caller's colour.
TEST(SplitChat, AWordTypedAcrossColumn80MovesToTheNextRow) {
  Script s{{{5, scenario::KEY_F10}, {10, scenario::KEY_F9}}, {{6, std::string(74, 'x') + " hello world"}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  const Frame* f = r.frameBefore(10000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->row(12), std::string(74, 'x') + std::string(6, ' '));
  EXPECT_EQ(f->row(13), "hello world" + std::string(69, ' '));
  EXPECT_EQ(scenario::frameAttr(*f, 13, 1), 0x0B);
  EXPECT_TRUE(scenario::callerShows(callerAtEnd(r), *f));
}

// With 79 x's and no space there is no word to carry, so the "y" meant for column 80 starts row 13
// alone. Column 80 stays blank.
TEST(SplitChat, ARowWithoutASpaceCarriesOnlyTheTypedKey) {
  Script s{{{5, scenario::KEY_F10}, {10, scenario::KEY_F9}}, {{6, std::string(79, 'x') + "yz"}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  const Frame* f = r.frameBefore(10000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->row(12), std::string(79, 'x') + " ");
  EXPECT_EQ(f->row(13), "yz" + std::string(78, ' '));
  EXPECT_TRUE(scenario::callerShows(callerAtEnd(r), *f));
}

// Only the sysop's Esc closes the split screen. The caller's is drawn as character 0x1B in a cell
// of its own, and the "y" a second later proves that the chat still takes input.
TEST(SplitChat, EscFromTheCallerIsShownAndTheChatGoesOn) {
  Script s{{{5, scenario::KEY_F10}, {10, scenario::KEY_F9}}, {{6, "\x1bx"}, {7, "y"}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  const Frame* f = r.frameBefore(10000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->row(12).substr(0, 3), "\x1bxy");
  EXPECT_EQ(f->row(11).substr(32, 13), "[ Chat Mode ]");
}

TEST(SplitChat, ASysopKeyUsedInsideTheChatLetsTheNextKeyGoToTheSysopHalf) {
  Script s{{{5, scenario::KEY_F10}, {6, scenario::KEY_F7}, {10, scenario::KEY_F9}}, {{7, "c"}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  const Frame* f = r.frameBefore(10000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(scenario::frameChar(*f, 1, 1), 'c');
  EXPECT_EQ(scenario::frameAttr(*f, 1, 1), 0x0F);
  EXPECT_EQ(f->row(12), std::string(80, ' '));
  EXPECT_EQ(f->row(25).substr(65, 14), "Time Left:  65");
}

TEST(SplitChat, F9InsideTheChatEndsTheDoorAtOnce) {
  Script s{{{5, scenario::KEY_F10}, {6, scenario::KEY_F9}}, {}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  // An exact match is possible because the time is the simulated clock's: 6 s for the key and 1 s
  // for the shutdown.
  EXPECT_EQ(r.endMs - r.bootMs, 7000u);  // the key, then the shutdown's second
}

TEST(SplitChat, EscFromTheSysopGivesBothScreensBack) {
  Script s{{{5, scenario::KEY_F10}, {8, scenario::KEY_ESC}, {10, scenario::KEY_F9}}, {{6, "caller text\r"}}};
  typeAt(s, 7, "sysop text\r");
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  const Frame* before = r.frameBefore(5000);
  const Frame* after = r.frameBefore(10000);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  // Makes sure the chat was opened over the title's key wait, so that the comparisons below are
  // about a known, filled screen.
  ASSERT_NE(before->row(23).find("Press Any Key To Continue"), std::string::npos);
  EXPECT_TRUE(scenario::sameAsSaved(*before, *after));
  // The form feed goes out as the chat opens, so the bytes ahead of it give the caller's screen as
  // it was before the chat.
  expectSameCaller(callerBefore(r, "\f"), callerAtEnd(r));
}

TEST(SplitChat, F10InsideTheChatIsUsedUpAndDoesNothingElse) {
  Script s{{{5, scenario::KEY_F10}, {6, scenario::KEY_F10}, {8, scenario::KEY_F9}}, {{7, "a"}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  // One form feed at most means no second chat opened. Both searches also agree on npos when there
  // is none, so the divider check below is what proves that the first one did.
  EXPECT_EQ(r.callerBytes.find('\f'), r.callerBytes.rfind('\f'));
  const Frame* f = r.frameBefore(8000);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->row(11).substr(32, 13), "[ Chat Mode ]");
  // Like any used sysop key it leaves the wait to the next key, from either side.
  EXPECT_EQ(scenario::frameChar(*f, 1, 1), 'a');
}

// The bytes are sent twice, at 6 s inside the chat and at 9 s after it has closed. The key string
// is put together in pieces for two reasons: "\x1bd" in one literal would read the d as another
// hex digit, and a NUL inside a literal would end the string there.
TEST(SplitChat, CallerBytesNeverOpenAChatOrAShell) {
  // F10 and Alt+D as terminals send them, and as BIOS words low byte first.
  std::string keys = std::string("\x1b[21~\x1bOY\x1b") + "d" + std::string(1, '\0') + "D" + std::string(1, '\0') +
                     "\x44" + std::string(1, '\0') + "\x20";
  Script s{{{5, scenario::KEY_F10}, {8, scenario::KEY_ESC}, {10, scenario::KEY_F9}}, {{6, keys}, {9, keys}}};
  Result r = scenario::run(remoteDoor(s));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.callerBytes.find('\f'), r.callerBytes.rfind('\f')) << "one chat only";
  EXPECT_TRUE(r.shells.empty());
}

struct LineChatCase {
  const char* what;
  bool sysopEnds;
};

class LineChat : public ::testing::TestWithParam<LineChatCase> {};

TEST_P(LineChat, PlainCallerChatsInOneStream) {
  Script s{{{5, scenario::KEY_F10}}, {{6, "hi\r"}}};
  typeAt(s, 7, "yo");
  // Unlike the split screen, the line chat ends on Esc from either side.
  if (GetParam().sysopEnds)
    s.keys.push_back({9, scenario::KEY_ESC});
  else
    s.caller.push_back({9, "\x1b"});
  s.keys.push_back({15, scenario::KEY_F9});
  Result r = scenario::run(remoteDoor(s, false));
  ASSERT_EQ(r.failure, "");

  const Frame* chat = r.frameBefore(9000);
  ASSERT_NE(chat, nullptr);
  int row = 0;
  // The row depends on what was on the screen before, so it is searched for. The caller's "hi" and
  // Enter leave the cursor two rows below it; the change of speaker then starts another line,
  // which puts "yo" on the third.
  for (int rr = 1; rr <= 23; ++rr)
    if (chat->row(rr).rfind("Chat mode entered..........", 0) == 0) row = rr;
  ASSERT_GT(row, 0);
  EXPECT_EQ(chat->row(row + 1).substr(0, 3), "hi ");
  EXPECT_EQ(chat->row(row + 2), std::string(80, ' '));
  EXPECT_EQ(chat->row(row + 3).substr(0, 3), "yo ");

  const Frame* ended = r.frameWith("Chat mode ended..........");
  ASSERT_NE(ended, nullptr);
  // A second on the message, then the screen as it was, cursor and all.
  const Frame* before = r.frameBefore(5000);
  const Frame* after = r.frameBefore(15000);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->row(1), before->row(1));
  EXPECT_EQ(after->cursorRow, before->cursorRow);
  EXPECT_EQ(after->cursorCol, before->cursorCol);
  EXPECT_EQ(r.callerBytes.find("\x1b["), std::string::npos) << "no ANSI to a plain caller";
}

// A suite name of its own is needed, since googletest does not let a plain TEST share a suite with
// the LineChat fixture.
TEST(LineChatWrap, AWordPastColumn80MovesToTheNextLine) {
  Script s{{{5, scenario::KEY_F10}, {8, scenario::KEY_ESC}, {15, scenario::KEY_F9}},
           {{6, std::string(74, 'x') + " hello world"}}};
  Result r = scenario::run(remoteDoor(s, false));
  ASSERT_EQ(r.failure, "");
  const Frame* chat = r.frameBefore(8000);
  ASSERT_NE(chat, nullptr);
  int row = 0;
  // The search stops at row 22 so that the wrapped row below it is still above the status lines.
  for (int rr = 1; rr <= 22; ++rr)
    if (chat->row(rr).rfind(std::string(74, 'x'), 0) == 0) row = rr;
  ASSERT_GT(row, 0);
  EXPECT_EQ(chat->row(row), std::string(74, 'x') + std::string(6, ' '));
  EXPECT_EQ(chat->row(row + 1), "hello world" + std::string(69, ' '));
}

INSTANTIATE_TEST_SUITE_P(Ends, LineChat,
                         ::testing::Values(LineChatCase{"SysopEsc", true}, LineChatCase{"CallerEsc", false}),
                         [](const ::testing::TestParamInfo<LineChatCase>& info) { return std::string(info.param.what); });

}  // namespace
