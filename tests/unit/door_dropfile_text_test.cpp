// The seven text drop-file readers over their fixtures.
#include <gtest/gtest.h>

#include "door/dropfiles.h"
#include "tests/unit/door_dropfile_fixture.h"

namespace dropfile_test {
namespace {

// Runs each text reader over its fixture file and over edited copies of it. A Reader ties a file
// name to its function and to the session fields the unedited file gives; a Case adds line edits
// and the change they make to those fields, so one parameterized test serves all the formats. The
// separate tests cover earlier session values, the case of host names, and files that are missing,
// cannot be opened or are too short. Those failures end the program, so they run in a child
// process.
struct Reader {
  const char* file;
  void (*read)();
  Fields fixture;  // what the unedited fixture gives
};

const Reader kDoorSys{"DOOR.SYS", readDoorSys,
                      {"JOHN SMITH", "Smitty", "SPRINGFIELD, IL", "217-555-1234", 1, 100, 45, 3, 0, 2400, 2}};
// This reader leaves the phone empty and repeats the user name as the alias. Unlike DOOR.SYS, a
// COM0 line clears only the port and the rate stays 9600.
const Reader kDorinfo{"DORINFO1.DEF", readDorinfo,
                      {"JOHN SMITH", "JOHN SMITH", "SPRINGFIELD, IL", "", 1, 50, 30, 1, 0, 9600, 1}};
const Reader kCallinfo{"CALLINFO.BBS", readCallinfo,
                       {"JOHN SMITH", "JOHN SMITH", "SPRINGFIELD, IL", "217-555-1234", 1, 20, 40, 2, 1, 9600, 1}};
const Reader kSfdoors{"SFDOORS.DAT", readSfdoors, {"JOHN SMITH", "JOHN SMITH", "", "", 1, 30, 25, 4, 1, 14400, 2}};
// The file gives the time left in seconds, while the 45 here is in minutes.
const Reader kChainTxt{"CHAIN.TXT", readChainTxt, {"JOHN SMITH", "Smitty", "", "", 1, 80, 45, 1, 0, 19200, 1}};
const Reader kTribbsSys{"TRIBBS.SYS", readTribbsSys,
                        {"JOHN SMITH", "Smitty", "", "217-555-1234", 1, 10, 50, 1, 1, 28800, 2}};
const Reader kDoor32Sys{"DOOR32.SYS", readDoor32Sys, {"JOHN SMITH", "Smitty", "", "", 1, 100, 45, 3, 0, 38400, 1}};

struct Case {
  const char* name;
  const Reader* reader;
  // Keys are line numbers counted from 1; one past the last line of the fixture makes editLines
  // throw.
  std::map<int, std::string> edits;
  std::function<void(Fields&)> change;  // from the fixture's fields to the expected ones
};

// One character more than a name field holds.
const std::string k81(81, 'N');

// Some results come from limits. Security 65637 is 65536 + 101 and keeps its low 16 bits, 101.
// CHAIN.TXT's 40000 seconds are held at 32767, and 32767 / 60 is 546 minutes; 4294967356 is 2^32 +
// 60, which wraps to 60 seconds, or 1 minute. DORINFO joins first and last name with a space and
// cuts at 80, so 70 A's leave room for 9 B's. Flags are compared with their case, so "gr", "true"
// and "y" count as plain.
const Case kCases[] = {
    {"DoorSysFixture", &kDoorSys, {}, [](Fields&) {}},
    {"DoorSysCom0IsLocal", &kDoorSys, {{1, "COM0:"}}, [](Fields& f) { f.comPort = 0, f.baudRate = 0; }},
    {"DoorSysCom2", &kDoorSys, {{1, "COM2"}}, [](Fields&) {}},
    {"DoorSysShortPortLine", &kDoorSys, {{1, "CO"}}, [](Fields& f) { f.comPort = 0, f.baudRate = 0; }},
    {"DoorSysNgIsPlain", &kDoorSys, {{20, "NG"}}, [](Fields& f) { f.ansi = 0; }},
    {"DoorSysLowerGrIsPlain", &kDoorSys, {{20, "gr"}}, [](Fields& f) { f.ansi = 0; }},
    {"DoorSysPaddedGr", &kDoorSys, {{20, "  GR  "}}, [](Fields&) {}},
    {"DoorSysLongNameCut", &kDoorSys, {{10, k81}}, [](Fields& f) { f.userName = k81.substr(0, 80); }},
    {"DoorSysNumberWithText", &kDoorSys, {{15, "100 (normal)"}, {19, "x45"}},
     [](Fields& f) { f.timeLimit = 0; }},
    {"DoorSysNegativeTime", &kDoorSys, {{19, "-5"}}, [](Fields& f) { f.timeLimit = -5; }},
    {"DoorSysSecurityLow16Bits", &kDoorSys, {{15, "65637"}}, [](Fields& f) { f.securityLevel = 101; }},
    {"DorinfoFixture", &kDorinfo, {}, [](Fields&) {}},
    {"DorinfoComZeroKeepsRate", &kDorinfo, {{4, "COM0"}}, [](Fields& f) { f.comPort = 0; }},
    {"DorinfoNoColour", &kDorinfo, {{10, "0"}}, [](Fields& f) { f.ansi = 0; }},
    {"DorinfoJoinedNameCut", &kDorinfo, {{7, std::string(70, 'A')}, {8, std::string(20, 'B')}},
     [](Fields& f) { f.userName = f.alias = std::string(70, 'A') + " " + std::string(9, 'B'); }},
    {"CallinfoFixture", &kCallinfo, {}, [](Fields&) {}},
    {"CallinfoSpeed0", &kCallinfo, {{2, "0"}}, [](Fields& f) { f.baudRate = 2400; }},
    {"CallinfoSpeed1", &kCallinfo, {{2, "1"}}, [](Fields& f) { f.baudRate = 300; }},
    {"CallinfoSpeed2", &kCallinfo, {{2, "2"}}, [](Fields& f) { f.baudRate = 1200; }},
    {"CallinfoSpeed4", &kCallinfo, {{2, "4"}}, [](Fields& f) { f.baudRate = 19200; }},
    {"CallinfoSpeed5IsLocal", &kCallinfo, {{2, "5"}}, [](Fields& f) { f.baudRate = 0; }},
    {"CallinfoSpeed7LeavesRate", &kCallinfo, {{2, "7"}}, [](Fields& f) { f.baudRate = 0; }},
    {"CallinfoSpeedNegativeLeavesRate", &kCallinfo, {{2, "-1"}}, [](Fields& f) { f.baudRate = 0; }},
    {"CallinfoMono", &kCallinfo, {{6, "MONO"}}, [](Fields& f) { f.ansi = 0; }},
    {"CallinfoPlainConnection", &kCallinfo, {{33, "Normal Connection"}}, [](Fields& f) { f.errorCorrecting = 0; }},
    {"SfdoorsFixture", &kSfdoors, {}, [](Fields&) {}},
    {"SfdoorsLowerTrueIsPlain", &kSfdoors, {{10, "true"}}, [](Fields& f) { f.ansi = 0; }},
    {"SfdoorsNoErrorCorrection", &kSfdoors, {{21, "FALSE"}}, [](Fields& f) { f.errorCorrecting = 0; }},
    {"ChainTxtFixture", &kChainTxt, {}, [](Fields&) {}},
    {"ChainTxt3600SecondsIs60", &kChainTxt, {{16, "3600"}}, [](Fields& f) { f.timeLimit = 60; }},
    {"ChainTxt59SecondsIs0", &kChainTxt, {{16, "59"}}, [](Fields& f) { f.timeLimit = 0; }},
    {"ChainTxtSecondsAbove16BitsHeld", &kChainTxt, {{16, "40000"}}, [](Fields& f) { f.timeLimit = 546; }},
    {"ChainTxtSecondsPast32BitsWrap", &kChainTxt, {{16, "4294967356"}}, [](Fields& f) { f.timeLimit = 1; }},
    {"ChainTxtNoAnsi", &kChainTxt, {{14, "0"}}, [](Fields& f) { f.ansi = 0; }},
    {"TribbsSysFixture", &kTribbsSys, {}, [](Fields&) {}},
    {"TribbsSysNoErrorCorrection", &kTribbsSys, {{16, "N"}}, [](Fields& f) { f.errorCorrecting = 0; }},
    {"TribbsSysLowerYIsPlain", &kTribbsSys, {{6, "y"}}, [](Fields& f) { f.ansi = 0; }},
    {"Door32SysFixture", &kDoor32Sys, {}, [](Fields&) {}},
    {"Door32SysLocal", &kDoor32Sys, {{1, "0"}}, [](Fields& f) { f.comPort = 0, f.baudRate = 0; }},
    {"Door32SysSerial", &kDoor32Sys, {{1, "1"}}, [](Fields&) {}},
    {"Door32SysOtherLineIsRemote", &kDoor32Sys, {{1, "3"}}, [](Fields&) {}},
    {"Door32SysTextCommTypeIsLocal", &kDoor32Sys, {{1, "telnet"}}, [](Fields& f) { f.comPort = 0, f.baudRate = 0; }},
    {"Door32SysHandleNotUsed", &kDoor32Sys, {{2, "not a handle"}}, [](Fields&) {}},
    {"Door32SysSpeed", &kDoor32Sys, {{3, "115200"}}, [](Fields& f) { f.baudRate = 115200; }},
    {"Door32SysNoSpeedOnALine", &kDoor32Sys, {{3, "0"}}, [](Fields& f) { f.baudRate = 38400; }},
    {"Door32SysLocalIgnoresSpeed", &kDoor32Sys, {{1, "0"}, {3, "57600"}},
     [](Fields& f) { f.comPort = 0, f.baudRate = 0; }},
    {"Door32SysLongHandleNameCut", &kDoor32Sys, {{7, k81}}, [](Fields& f) { f.alias = k81.substr(0, 80); }},
    {"Door32SysAscii", &kDoor32Sys, {{10, "0"}}, [](Fields& f) { f.ansi = 0; }},
    {"Door32SysAvatarTakesAnsi", &kDoor32Sys, {{10, "2"}}, [](Fields&) {}},
    {"Door32SysRipTakesAnsi", &kDoor32Sys, {{10, "3"}}, [](Fields&) {}},
    {"Door32SysMaxGraphicsTakesAnsi", &kDoor32Sys, {{10, "4"}}, [](Fields&) {}},
    {"Door32SysUnknownEmulationIsPlain", &kDoor32Sys, {{10, "5"}}, [](Fields& f) { f.ansi = 0; }},
    {"Door32SysNegativeTime", &kDoor32Sys, {{9, "-5"}}, [](Fields& f) { f.timeLimit = -5; }},
};

class TextReader : public DropFileTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TextReader, FillsTheSession) {
  const Case& c = GetParam();
  // The fresh session matters as well as the directory: a flag that readers only set would
  // otherwise carry over from the case before.
  newDropDir();
  writeFile(c.reader->file, editLines(readFixture(c.reader->file), c.edits));
  c.reader->read();
  Fields expected = c.reader->fixture;
  c.change(expected);
  EXPECT_EQ(Fields::ofSession(), expected);
}

INSTANTIATE_TEST_SUITE_P(Readers, TextReader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A set-only flag keeps a 1 set before the reader ran.
TEST_F(DropFileTest, SetOnlyFlagKeepsEarlierValue) {
  newDropDir();
  writeFile("CALLINFO.BBS", editLines(readFixture("CALLINFO.BBS"), {{33, "Normal Connection"}}));
  session.errorCorrecting = 1;
  readCallinfo();
  EXPECT_EQ(session.errorCorrecting, 1);
}

// Files are found whatever their case on the host; the name a reader quotes
// is the upper-case DOS path.
TEST_F(DropFileTest, LowerCaseHostNameIsFound) {
  newDropDir();
  // The host directory is in lower case too, so both parts of the DOS path have to match without
  // regard to case.
  writeFile("door.sys", readFixture("DOOR.SYS"));
  readDoorSys();
  EXPECT_STREQ(session.userName, "JOHN SMITH");
}

const Reader* const kReaders[] = {&kDoorSys, &kDorinfo, &kCallinfo, &kSfdoors, &kChainTxt, &kTribbsSys, &kDoor32Sys};

TEST_F(DropFileTest, MissingFileNamesItsFullPath) {
  for (const Reader* r : kReaders) {
    newDropDir();
    // The reader exits in a child, so the loop goes on here with the next format.
    endsWith(r->read, "\xFE ERROR: " + std::string(session.dropPath) + r->file + " not found!\a\a\n");
  }
}

TEST_F(DropFileTest, DirectoryInPlaceOfFileCannotBeOpened) {
  newDropDir();
  // The name exists, so the search succeeds and only the opening fails, which has its own message.
  std::filesystem::create_directory(hostDir / "DOOR.SYS");
  endsWith(readDoorSys, "\xFE ERROR opening file: " + std::string(session.dropPath) + "DOOR.SYS!\a\a\n");
}

// Each reader needs every line up to its last one: one line fewer is fatal.
TEST_F(DropFileTest, ShortFileEndsWithReadingError) {
  // The number is the last line each reader needs. DOOR.SYS, for example, must fail with 35 lines
  // and succeed with 36.
  const std::pair<const Reader*, int> lastLines[] = {{&kDoorSys, 36}, {&kDorinfo, 12}, {&kCallinfo, 35},
                                                     {&kSfdoors, 24}, {&kChainTxt, 21}, {&kTribbsSys, 19},
                                                     {&kDoor32Sys, 11}};
  for (auto [r, last] : lastLines) {
    newDropDir();
    writeFile(r->file, editLines(readFixture(r->file), {}, last - 1));
    endsWith(r->read, "\xFE Error reading file: " + std::string(session.dropPath) + r->file + "!\n\a\a");
    newDropDir();
    writeFile(r->file, editLines(readFixture(r->file), {}, last));
    // This call runs in the test process itself, because with its last line present the reader has
    // to return.
    r->read();
    EXPECT_STREQ(session.userName, "JOHN SMITH") << r->file;
  }
}

}  // namespace
}  // namespace dropfile_test
