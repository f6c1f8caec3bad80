// Start-up's fatal lines and exit codes, and the local logon, on the whole door.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Result;

// Runs the door from its command line through the configuration, the drop file or local logon, and
// on to the title. The table of fatal cases changes one working set-up at a time and expects exit
// code 1 with the message at the very end of the transcript. The single tests after it cover
// starts that end with code 0: a local logon, a carrier lost early, and the shortest configuration
// accepted. Most expected messages are built by fatal, which adds the leading mark, two bells and
// the newline.
std::string fatal(const std::string& text) { return "\xFE " + text + "\a\a\n"; }

// The length check must come first: the sizes are unsigned, so a tail longer than the text would
// make the subtraction wrap to a huge offset.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct FatalCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* what;
  // Changes the door just before the run; whatever it leaves alone keeps the scenario's defaults.
  std::function<void(Door&)> setUp;
  std::string message;
};

class FatalStartup : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalStartup, PrintsOneLineAndEndsWithCode1) {
  Door door;
  // Set before setUp runs, so that a case can replace it, as LocalLogonWithoutKeyboard does to
  // close the console instead of typing a name.
  door.script = [](sim::Machine& m) { m.console->type("John Smith\r"); };
  GetParam().setUp(door);
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 1);
  // Only the tail is compared, since other output may come before the message; nothing may follow
  // it.
  EXPECT_TRUE(endsWith(r.transcript, GetParam().message)) << r.transcript;
}

// The two reading errors are spelled out in full because their newline comes before the bells, not
// after them as in fatal. Of the IRQ cases, 16 and -1 lie just outside 0 to 15, and 65536 would
// turn into 0 if it were cut to 16 bits, so it has to be refused before any such narrowing.
INSTANTIATE_TEST_SUITE_P(
    Messages, FatalStartup,
    ::testing::Values(
        FatalCase{"NoArgument", [](Door& d) { d.args = {}; },
                  fatal("ERROR: Config file name not specified on command line!")},
        FatalCase{"MissingFile", [](Door& d) { d.args = {"nothere.cfg", "LOCAL"}; },
                  fatal("ERROR: Unable to open file: NOTHERE.CFG!")},
        FatalCase{"SixLines",
                  [](Door& d) { d.configText = "TRIBBS\r\nC:\\\r\nBoard\r\nSysop\r\n0\r\n0\r\n"; },
                  "\xFE Error reading file: REZADI.CFG!\n\a\a"},
        FatalCase{"CrOnlyLineEnds",
                  [](Door& d) { d.configText = "TRIBBS\rC:\\\rBoard\rSysop\r0\r0\rANSI\r"; },
                  "\xFE Error reading file: REZADI.CFG!\n\a\a"},
        FatalCase{"Irq16", [](Door& d) { d.config.portLine = "16"; }, fatal("ERROR: Invalid Nonstandard IRQ!")},
        FatalCase{"IrqMinus1", [](Door& d) { d.config.portLine = "-1"; }, fatal("ERROR: Invalid Nonstandard IRQ!")},
        FatalCase{"IrqWrapsNot", [](Door& d) { d.config.portLine = "65536"; },
                  fatal("ERROR: Invalid Nonstandard IRQ!")},
        FatalCase{"NoFossil",
                  [](Door& d) {
                    d.config.portLine = "FOSSIL";
                    // The port line asks for the driver while the simulated machine has none.
                    d.options.fossil = false;
                  },
                  fatal("ERROR: FOSSIL driver not present!")},
        FatalCase{"UnknownBbsType",
                  [](Door& d) {
                    // Given in lower case; the message shows it in capitals.
                    d.config.bbsType = "maximus";
                    d.args = {"REZADI.CFG"};
                  },
                  fatal("Invalid BBS type MAXIMUS!")},
        FatalCase{"SecondArgumentNotLocalReadsTheDropFile",
                  [](Door& d) {
                    d.config.dropDir = "c:\\bbs\\node1";
                    // A second argument other than LOCAL does not start the local logon, so the
                    // door looks for the drop file and names the path it tried.
                    d.args = {"REZADI.CFG", "remote"};
                  },
                  fatal("ERROR: C:\\BBS\\NODE1\\TRIBBS.SYS not found!")},
        FatalCase{"DropDirKeepsItsBackslash",
                  [](Door& d) {
                    // The directory already ends in a backslash, so none is added; the case above,
                    // without one, gets it before the file name.
                    d.config.dropDir = "c:\\bbs\\";
                    d.args = {"REZADI.CFG"};
                  },
                  fatal("ERROR: C:\\BBS\\TRIBBS.SYS not found!")},
        FatalCase{"EmptyDropDirIsTheRoot",
                  [](Door& d) {
                    d.config.dropDir = "";
                    d.args = {"REZADI.CFG"};
                  },
                  fatal("ERROR: \\TRIBBS.SYS not found!")},
        FatalCase{"LocalLogonWithoutKeyboard",
                  [](Door& d) { d.script = [](sim::Machine& m) { m.console->closeWhenDry(); }; },
                  fatal("ERROR: No name entered for the local logon!")}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.what); });

TEST(Startup, LocalLogonPromptsOnTheConsoleAndAsksAgainForAnEmptyName) {
  Door door;
  // Mixed case shows that the word is matched without regard to case.
  door.args = {"REZADI.CFG", "Local"};
  door.script = [](sim::Machine& m) {
    // The first Enter gives an empty name and the door must ask again; the second line answers it.
    m.console->type("\rJohn Smith\r");
    m.console->keyAt(m.clock->now() + 5000, 'x');
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* logon = r.frameWith("Please enter your name");
  ASSERT_NE(logon, nullptr);
  EXPECT_EQ(logon->row(1).substr(0, 13), "\xFE Local Logon");
  const scenario::Frame* title = r.frameWith("Press Any Key To Continue");
  ASSERT_NE(title, nullptr);
  // The name starts in column 2 of the status line, index 1 here.
  EXPECT_EQ(title->row(24).substr(1, 10), "John Smith");
}

TEST(Startup, CarrierLostDuringTheRipProbeEndsTheDoorCleanly) {
  // The shutdown is registered before the emulator exists.
  Door door;
  door.config.displayMode = "RIP";
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = scenario::Caller().tribbsSys();
  door.args = {"REZADI.CFG"};
  // Half a second in, the door is still waiting for the terminal's answer to the RIP query.
  door.script = [](sim::Machine& m) { m.line[0]->dropCarrierAt(m.clock->now() + 500); };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  // The query and three backspace-space-backspace groups, which wipe its three characters from a
  // terminal that printed them. Nothing else may have been sent.
  EXPECT_EQ(r.callerBytes, "\x1b[!\b \b\b \b\b \b");
  // Video memory holds 80 x 25 cells of two bytes, character then attribute, so 4000 bytes; each
  // cell must be a grey-on-black space.
  for (size_t i = 0; i < 4000; i += 2) ASSERT_EQ(r.video.substr(i, 2), std::string(" \x07")) << i;
}

TEST(Startup, ConfigurationOfExactlySevenLinesIsEnoughForStartUp) {
  Door door;
  // Has the seventh line, ANSI, that the SixLines case lacks; together the two tests fix the least
  // length accepted.
  door.configText = "TRIBBS\r\nC:\\\r\nSeven Line Board\r\nSysop\r\n0\r\n0\r\nANSI\r\n";
  door.script = [](sim::Machine& m) {
    m.console->type("John Smith\r");
    m.console->keyAt(m.clock->now() + 5000, 'x');
  };
  Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  // Start-up ran through and the door went on (the page-bell step wants lines 8 and 9 and says so
  // on a screen of its own, ending with 0).
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = r.frameWith("Roreraz Sysop Paging Door (R)");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->row(24).substr(1, 10), "John Smith");
}

}  // namespace
