// The door configuration file and the line reader under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/startup.h"
#include "tests/support/sim.h"

namespace {

// Feeds DOOR.CFG texts through readConfig and checks what lands in the global session, then tests
// setField, cutFirstName and lineNumber by themselves. readLocal writes the text to the simulated
// C: drive, types the caller's name and fills in startup's arguments before it calls readConfig,
// so the name is already there when the local logon asks. The fixture's tests share one booted
// machine. The session is shared too, so SetUp resets it, and a test that reads several files
// resets it again before each one.
class ConfigTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = new sim::Machine(sim::bootMachine()); }

  void SetUp() override { session = SESSIONDATA(); }

  // Writes C:\DOOR.CFG and reads it as a LOCAL run; the local logon gets name.
  void readLocal(const std::string& text, const std::string& local = "LOCAL", const std::string& name = "John Smith") {
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before readConfig opens it. Binary mode keeps the line ends as the test wrote them.
    std::ofstream(std::filesystem::path(machine->cDrive) / "DOOR.CFG", std::ios::binary) << text;
    machine->console->type(name + "\r");
    args = {"REZADI.EXE", "c:\\door.cfg", local};
    argv.clear();
    // These pointers lead into the strings of args, so args must be complete before this loop and
    // stay unchanged while startup.argv is in use. Both are members, so a test can still look at
    // the arguments after the read.
    for (std::string& a : args) argv.push_back(a.data());
    startup.argc = int(argv.size());
    startup.argv = argv.data();
    readConfig();
  }

  static std::string lines(const std::vector<std::string>& values) {
    std::string s;
    for (const std::string& v : values) s += v + "\r\n";
    return s;
  }
  static std::string config(const std::string& line5, const std::string& line6, const std::string& line7) {
    return lines({"TRIBBS", "C:\\TRIBBS\\NODE1", "The Test Board", "Sam Sysop", line5, line6, line7});
  }

  static sim::Machine* machine;
  std::vector<std::string> args;
  std::vector<char*> argv;
};

sim::Machine* ConfigTest::machine = nullptr;

TEST_F(ConfigTest, LocalRunTakesTheNamesAndLeavesTheCallerDefaults) {
  readLocal(config("0", "0", "ANSI"));
  EXPECT_STREQ(session.bbsName, "The Test Board");
  EXPECT_STREQ(session.sysopName, "Sam Sysop");
  EXPECT_STREQ(session.userName, "John Smith");
  EXPECT_STREQ(session.alias, "John Smith");
  EXPECT_STREQ(session.dropPath, "");  // not used for LOCAL
  // The argument went in as c:\door.cfg, so the upper case comes from start-up.
  EXPECT_STREQ(startup.argv[1], "C:\\DOOR.CFG");
  EXPECT_EQ(session.baudRate, 0);
  EXPECT_EQ(session.comPort, 0);
  EXPECT_EQ(session.timeLimit, 60);
  EXPECT_EQ(session.ansi, 1);
}

TEST_F(ConfigTest, LocalKeywordInAnyCase) {
  for (const char* word : {"local", "Local", "LOCAL", "lOcAl"}) {
    session = SESSIONDATA();
    readLocal(config("0", "0", "ANSI"), word, std::string("Caller ") + word);
    EXPECT_EQ(session.userName, std::string("Caller ") + word) << word;
  }
}

TEST_F(ConfigTest, LockedSpeedLine) {
  struct Case {
    const char* line;
    int32_t lockedBaud;
  } cases[] = {{"19200", 19200}, {"0", 0}, {"fast", 0}, {"38400 bps", 38400}, {"  2400  ", 2400}, {"", 0}};
  // Text after the digits is ignored and a line with no leading number counts as 0. Padding has to
  // go before the conversion, because lineNumber alone gives 0 for " 5".
  for (const Case& c : cases) {
    session = SESSIONDATA();
    readLocal(config(c.line, "0", "ANSI"));
    EXPECT_EQ(session.lockedBaud, c.lockedBaud) << '"' << c.line << '"';
  }
}

TEST_F(ConfigTest, PortLine) {
  struct Case {
    const char* line;
    int16_t irq, useFossil;
  } cases[] = {{"0", 0, 0}, {"15", 15, 0}, {"7", 7, 0}, {"fossil", 0, 0}, {"FOSSIL", 0, 1}};
  // FOSSIL counts only in upper case; "fossil" is taken as a number, which gives IRQ 0 and no
  // FOSSIL.
  for (const Case& c : cases) {
    session = SESSIONDATA();
    readLocal(config("0", c.line, "ANSI"));
    EXPECT_EQ(session.irq, c.irq) << c.line;
    EXPECT_EQ(session.useFossil, c.useFossil) << c.line;
  }
}

TEST_F(ConfigTest, DisplayModeLine) {
  struct Case {
    const char* line;
    int16_t mode;
  } cases[] = {{"ANSI", kDisplayAnsi}, {"RIP", kDisplayRip},  {"FULLRIP", kDisplayFullrip},
               {"rip", kDisplayAnsi},  {"", kDisplayAnsi},    {"  RIP  ", kDisplayRip}};
  // The mode is compared after trimming but with its case, unlike the LOCAL keyword, and whatever
  // does not match falls back to ANSI.
  for (const Case& c : cases) {
    session = SESSIONDATA();
    readLocal(config("0", "0", c.line));
    EXPECT_EQ(session.displayMode, c.mode) << '"' << c.line << '"';
  }
}

TEST_F(ConfigTest, OverlongLineLosesItsRestAndTheNextLinesStayInPlace) {
  // The name is cut to 80 characters and the other 220 must be read and dropped. Were they left
  // for the next read, they would become the sysop name and push each later value down a line.
  std::string longName(300, 'B');
  readLocal(lines({"TRIBBS", "C:\\X", longName, "Sam Sysop", "2400", "3", "RIP"}));
  EXPECT_EQ(std::string(session.bbsName), std::string(80, 'B'));
  EXPECT_STREQ(session.sysopName, "Sam Sysop");
  EXPECT_EQ(session.lockedBaud, 2400);
  EXPECT_EQ(session.irq, 3);
  EXPECT_EQ(session.displayMode, kDisplayRip);
}

TEST_F(ConfigTest, LinesAreTrimmedOfSpacesOnlyAndMayEndWithoutNewline) {
  // Bare LF and CR LF are mixed here, inner spaces and the tab have to survive, and the last line
  // ends at the end of the file.
  readLocal("TRIBBS\nC:\\X\n   Spaced   Board   \r\n\tTabbed\nnot a number\n12\nFULLRIP");
  EXPECT_STREQ(session.bbsName, "Spaced   Board");
  EXPECT_STREQ(session.sysopName, "\tTabbed");
  EXPECT_EQ(session.lockedBaud, 0);
  EXPECT_EQ(session.irq, 12);
  EXPECT_EQ(session.displayMode, kDisplayFullrip);
}

TEST_F(ConfigTest, BinaryBytesInALineDoNotShiftTheLines) {
  // The zero byte is added as a char, because text converted from a plain literal would end at it.
  // The file therefore holds the whole line, while the field reads as "Board".
  std::string withNul = std::string("Board") + '\0' + "hidden";
  readLocal(lines({"TRIBBS", "C:\\X", withNul, "\x01\xFF Sysop", "9600", "4", "ANSI"}));
  EXPECT_STREQ(session.bbsName, "Board");
  EXPECT_STREQ(session.sysopName, "\x01\xFF Sysop");
  EXPECT_EQ(session.lockedBaud, 9600);
  EXPECT_EQ(session.irq, 4);
}

TEST_F(ConfigTest, LocalLogonAsksAgainForAnEmptyName) {
  // readLocal adds the final return, so the logon meets two empty entries and then Jane Doe.
  readLocal(config("0", "0", "ANSI"), "LOCAL", "\r\rJane Doe");
  EXPECT_STREQ(session.userName, "Jane Doe");
  EXPECT_STREQ(session.alias, "Jane Doe");
}

TEST(FirstNameTest, IsTheNameUpToItsFirstSpace) {
  struct Case {
    const char* userName;
    const char* firstName;
  } cases[] = {{"John Smith", "John"}, {"Cher", "Cher"}, {"Mary Ann Jones", "Mary"}, {" Lead", ""}, {"", ""}};
  // The empty results come after "Mary", so they also show that an earlier first name is
  // overwritten.
  for (const Case& c : cases) {
    setField(session.userName, c.userName);
    cutFirstName();
    EXPECT_STREQ(session.firstName, c.firstName) << c.userName;
  }
}

TEST(SetFieldTest, CutsAt80Characters) {
  // Room for 80 characters and the terminating zero.
  char field[81];
  setField(field, std::string(200, 'x').c_str());
  EXPECT_EQ(std::string(field), std::string(80, 'x'));
  setField(field, "short");
  EXPECT_STREQ(field, "short");
}

TEST(LineNumberTest, LeadingDecimalNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"19200", 19200}, {"-1", -1}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"", 0},
               {"4294967297", 1}, {" 5", 0}};
  // 4294967297 is 2^32 + 1, and only its low 32 bits are kept, giving 1.
  for (const Case& c : cases) EXPECT_EQ(lineNumber(c.text), c.value) << c.text;
}

}  // namespace
