// The title screen with REZADI.ANS and its more prompts, the closing screen,
// and the refusal of a caller without ANSI.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/app.h"
#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Frame;
using scenario::Result;

using scenario::Text;

Door localDoor(std::vector<std::pair<int, uint16_t>> keys) {
  Door door;
  door.script = [keys](sim::Machine& m) {
    m.console->type("John Smith\r");
    for (const auto& [second, key] : keys) m.console->keyAt(m.clock->now() + uint64_t(second) * 1000, key);
  };
  return door;
}

TEST(Screens, TitleWithoutArtShowsItsLabelsCellByCell) {
  Result r = scenario::run(localDoor({{5, 'x'}}));
  ASSERT_EQ(r.failure, "");
  const Frame* title = r.frameBefore(5000);
  ASSERT_NE(title, nullptr);

  std::string date = scenario::frameCells(*title, 14, 41, 11);
  std::string time = scenario::frameCells(*title, 15, 41, 8);
  EXPECT_TRUE(std::regex_match(date, std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] 20[0-9]{2}")))
      << date;
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << time;
  EXPECT_TRUE(scenario::screenShows(*title, {
      {22, 8, "Roreraz Sysop Paging Service (R)", 0x0F},
      {26, 14, "Compile Date : ", 0x0E},
      {41, 14, date, 0x0D},
      {26, 15, "Compile Time : ", 0x0E},
      {41, 15, time, 0x0D},
      {6, 18, "BBS Name : ", 0x0F},
      {17, 18, "The Test Board", 0x0B},
      {9, 19, "Sysop : ", 0x0F},
      {17, 19, "Sam Sysop", 0x0B},
      {7, 22, "Version : ", 0x0F},
      {17, 22, "2.0", 0x0B},
      {30, 23, "Press Any Key To Continue", 0x89},
  }));
  EXPECT_EQ(title->cursorRow, 23);
  EXPECT_EQ(title->cursorCol, 55);
}

TEST(Screens, ClosingScreenCellByCellThenFourSeconds) {
  // Past the title, the office hours and the main menu's choice 3.
  Result r = scenario::run(localDoor({{5, 'x'}, {15, 'x'}, {20, '3'}}));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const Frame* closing = r.frameWith("Thank You For Using");
  ASSERT_NE(closing, nullptr);
  EXPECT_TRUE(scenario::screenShows(*closing, {
      {10, 11, "Thank You For Using ", 0x0A},
      {30, 11, "Roreraz Sysop Paging Door (R)", 0x0C},
      {10, 13, "Now Returning To: ", 0x0A},
      {28, 13, "The Test Board", 0x8B},
  }));
  // Four seconds on the closing screen, then the shutdown's second.
  EXPECT_EQ(r.endMs - closing->ms, 5000u);
}

// A REZADI.ANS of n numbered lines, each "Line nn" at column 41.
std::string numberedLines(int n, bool finalNewline = true) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "Line %02d", i);
    s += std::string(40, ' ') + line;
    if (i < n || finalNewline) s += "\r\n";
  }
  return s;
}

const std::string prompt = "<N>onstop or <ENTER> for more? ";

// Seconds at which the door came to a more prompt (each prompt has a page
// of its own above it, so each is a frame of its own).
std::vector<uint64_t> promptTimes(const Result& r) {
  std::vector<uint64_t> at;
  for (const Frame& f : r.frames)
    if (f.row(23).rfind(prompt, 0) == 0) at.push_back((f.ms - r.bootMs) / 1000);
  return at;
}

struct MoreCase {
  const char* what;
  int lines;
  bool finalNewline;
  std::vector<std::pair<int, uint16_t>> keys;
  std::vector<uint64_t> prompts;  // seconds at which a prompt appeared
};

class MorePrompt : public ::testing::TestWithParam<MoreCase> {};

TEST_P(MorePrompt, PausesEvery22Lines) {
  const MoreCase& c = GetParam();
  Door door = localDoor(c.keys);
  door.files["DOOR/REZADI.ANS"] = numberedLines(c.lines, c.finalNewline);
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(promptTimes(r), c.prompts);
  // The door reached the title's own key wait after the file.
  EXPECT_NE(r.frameWith("Press Any Key To Continue"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MorePrompt,
    ::testing::Values(
        MoreCase{"TwentyOneLines", 21, true, {{5, 'x'}}, {}},
        MoreCase{"ExactlyTwentyTwoLines", 22, true, {{5, 0x1C0D}, {10, 'x'}}, {0}},
        MoreCase{"TwentyTwoLinesWithoutFinalNewline", 22, false, {{5, 'x'}}, {}},
        MoreCase{"OtherKeysLeaveThePromptStanding", 30, true, {{5, 'q'}, {6, ' '}, {10, 0x1C0D}, {15, 'x'}}, {0}},
        MoreCase{"EnterGivesOneMorePage", 50, true, {{5, 0x1C0D}, {10, 0x1C0D}, {15, 'x'}}, {0, 5}},
        MoreCase{"UpperNGoesNonStop", 80, true, {{5, 'N'}, {10, 'x'}}, {0}},
        MoreCase{"LowerNGoesNonStop", 80, true, {{5, 'n'}, {10, 'x'}}, {0}}),
    [](const ::testing::TestParamInfo<MoreCase>& info) { return std::string(info.param.what); });

TEST(Screens, TheLineAfterThePromptIsWrittenWhereThePromptWas) {
  Door door = localDoor({{5, 0x1C0D}, {10, 'x'}});
  door.files["DOOR/REZADI.ANS"] = numberedLines(23);
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  const Frame* atPrompt = r.frameBefore(5000);
  ASSERT_NE(atPrompt, nullptr);
  EXPECT_EQ(atPrompt->row(22).substr(40, 7), "Line 22");
  EXPECT_EQ(atPrompt->row(23), prompt + std::string(80 - prompt.size(), ' '));
  // Line 23 took the prompt's row; its own newline then scrolled the area by one.
  const Frame* title = r.frameBefore(10000);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->row(21).substr(40, 7), "Line 22");
  EXPECT_EQ(title->row(22).substr(40, 7), "Line 23");
  EXPECT_EQ(r.frameWith("<N>onstop"), atPrompt);
}

TEST(Screens, CallerWithoutAnsiIsRefusedAfterTheOfficeHours) {
  Door door;
  scenario::Caller caller;
  caller.ansi = false;
  caller.comPort = 0;
  caller.baudRate = 0;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
  door.args = {"REZADI.CFG"};
  door.script = [](sim::Machine& m) {
    m.console->keyAt(m.clock->now() + 5000, 'x');
    m.console->keyAt(m.clock->now() + 15000, 'x');
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const Frame* refusal = r.frameWith("Sorry but, Rezadi Software does not support ASCII mode!");
  ASSERT_NE(refusal, nullptr);
  // Three seconds, then the shutdown's second.
  EXPECT_EQ(r.endMs - refusal->ms, 4000u);
  EXPECT_EQ(r.frameWith("Thank You For Using"), nullptr);
  // Without ANSI the title's labels follow each other with no positioning.
  const Frame* title = r.frameBefore(5000);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->row(1).substr(0, 43), "Roreraz Sysop Paging Service (R)BBS Name : ");
}

// A remote ANSI caller (TRIBBS.SYS on COM1 at 2400) in the given display mode.
Door remoteDoor(const std::string& displayMode) {
  Door door;
  door.config.displayMode = displayMode;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = scenario::Caller().tribbsSys();
  door.args = {"REZADI.CFG"};
  return door;
}

TEST(Screens, AnsiTitleArtLooksTheSameOnBothSides) {
  Door door = remoteDoor("ANSI");
  door.files["DOOR/REZADI.ANS"] =
      "\x1b[2J\x1b[1;33;44m Welcome \x1b[0;36m\xC9\xCD\xCD\xBB\r\n"
      "\x1b[5;10H\x1b[0;5;31;40mblinking red\x1b[12;70H\x1b[0;1;32mfar right\r\n"
      "\x1b[3Bdown three\x1b[20;1H\x1b[0;37;41m on red \x1b[2A\x1b[4C up and on\r\n";
  door.script = [](sim::Machine& m) { m.console->keyAt(m.clock->now() + 5000, scenario::KEY_F9); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  const Frame* title = r.frameBefore(5000);
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->row(1).substr(0, 13), " Welcome \xC9\xCD\xCD\xBB");
  EXPECT_TRUE(scenario::callerShows(scenario::callerAtEnd(r), *title));
}

// The wire carries LF CR where the text has LF.
std::string onTheWire(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\n\r") : std::string(1, c);
  return out;
}

TEST(Screens, RipCallerGetsTheResetAndTheSceneBeforeAnythingElse) {
  Door door = remoteDoor("RIP");
  door.script = [](sim::Machine& m) {
    m.line[0]->sendAt(m.clock->now() + 200, "RIPSCRIP015400\r");
    m.console->keyAt(m.clock->now() + 10000, scenario::KEY_F9);
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  const std::string query = "\x1b[!\b \b\b \b\b \b";
  ASSERT_EQ(r.callerBytes.rfind(query, 0), 0u);
  std::string expected = query + "!|*\r\n" + onTheWire(kRipScene) + "\a\x1b[2J";
  EXPECT_EQ(r.callerBytes.substr(0, expected.size()), expected);
  EXPECT_EQ(r.callerBytes.find(kRipScene, expected.size()), std::string::npos) << "the scene goes once";
  // The shutdown resets the RIP windows before it clears the screen.
  std::string reset = "!|*\r\n\r";
  EXPECT_EQ(r.callerBytes.rfind(reset) + reset.size(), r.callerBytes.rfind("\x1b[2J"));
}

TEST(Screens, AnsiCallerNeverGetsRipscrip) {
  Door door = remoteDoor("ANSI");
  door.script = [](sim::Machine& m) { m.console->keyAt(m.clock->now() + 5000, scenario::KEY_F9); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.callerBytes.find("!|"), std::string::npos);
  EXPECT_EQ(r.callerBytes.rfind("\a\x1b[2J", 0), 0u) << "the title's bell comes first";
  // The status line is the sysop's alone.
  ASSERT_NE(r.frameWith("[HOME] For Help"), nullptr);
  EXPECT_EQ(r.callerBytes.find("For Help"), std::string::npos);
  EXPECT_EQ(r.callerBytes.find("John Smith"), std::string::npos);
}

TEST(Screens, RipDisplayFallsBackToAnsiWhenTheTerminalDoesNotAnswer) {
  Door door = remoteDoor("RIP");
  door.script = [](sim::Machine& m) { m.console->keyAt(m.clock->now() + 10000, scenario::KEY_F9); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.callerBytes.find("!|"), std::string::npos);
  EXPECT_NE(r.frameWith("Press Any Key To Continue"), nullptr);
}

}  // namespace
