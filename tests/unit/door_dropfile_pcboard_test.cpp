// PCBOARD.SYS and the caller's record in USERS.
#include <gtest/gtest.h>

#include "door/dropfiles.h"
#include "tests/unit/door_dropfile_fixture.h"

namespace dropfile_test {
namespace {

// The fixture's caller is JOHN SMITH in USERS record 2; record 1 is the sysop.
const Fields kFixture{"JOHN SMITH", "JOHN SMITH", "SPRINGFIELD, IL", "217-555-1234", 1, 200, 35, 5, 0, 9600, 2};

// One edit of PCBOARD.SYS and its effect: sysBytes is written over the fixture and change adjusts
// a copy of kFixture, so a case states only what differs.
struct Case {
  const char* name;
  std::map<int, std::string> sysBytes;  // offset -> bytes written over PCBOARD.SYS
  std::function<void(Fields&)> change;
};

// The port at offset 125 is a character code less '0', even for a non-digit: 'A' gives 17 and a
// zero byte gives -48. The minutes at 109 are a signed 16-bit number and the node at 111 a signed
// byte, so FF FF is -1 and FE is -2. The USERS record number at 23 has its low byte first and
// counts from 1, with 0 taken as the first record. Strings that hold zero bytes are given a
// length, or they would end at the zero.
const Case kCases[] = {
    {"Fixture", {}, [](Fields&) {}},
    {"LocalCall", {{18, "Local"}, {125, "0"}}, [](Fields& f) { f.baudRate = 0, f.comPort = 0; }},
    {"NonDigitPortByte", {{125, "A"}}, [](Fields& f) { f.comPort = 'A' - '0'; }},
    {"ZeroPortByte", {{125, std::string(1, '\0')}}, [](Fields& f) { f.comPort = -48; }},
    {"LowerYIsPlain", {{11, "y"}}, [](Fields& f) { f.ansi = 0; }},
    {"PaddedSpeed", {{18, "  960"}}, [](Fields& f) { f.baudRate = 960; }},
    {"NameEndsAtZeroByte", {{84, std::string("JOHN\0SMITH", 10)}}, [](Fields& f) { f.userName = f.alias = "JOHN"; }},
    {"PaddedName", {{84, "   JOHN SMITH            "}}, [](Fields&) {}},
    {"NegativeMinutesAndNode", {{109, "\xFF\xFF"}, {111, "\xFE"}}, [](Fields& f) { f.timeLimit = -1, f.nodeNumber = -2; }},
    {"RecordZeroIsFirst", {{23, std::string(2, '\0')}},
     [](Fields& f) { f.location = "ROREROZ, IL", f.phone = "217-555-0000", f.securityLevel = 110; }},
    {"RecordThree", {{23, std::string("\x03\x00", 2)}},
     [](Fields& f) { f.location = "PEORIA, IL", f.phone = "309-555-4321", f.securityLevel = 20; }},
};

std::string overwrite(std::string bytes, const std::map<int, std::string>& at) {
  // As many bytes are replaced as are written, so later offsets stay valid. The text must fit
  // before the end, or the result grows.
  for (auto& [offset, text] : at) bytes.replace(size_t(offset), text.size(), text);
  return bytes;
}

class PcboardReader : public DropFileTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PcboardReader, FillsTheSession) {
  const Case& c = GetParam();
  // This comes first: it resets the session and sets the directory that writeFile and the reader
  // use.
  newDropDir();
  writeFile("PCBOARD.SYS", overwrite(readFixture("PCBOARD.SYS"), c.sysBytes));
  writeFile("USERS", readFixture("USERS"));
  readPcboard();
  Fields expected = kFixture;
  c.change(expected);
  EXPECT_EQ(Fields::ofSession(), expected);
}

INSTANTIATE_TEST_SUITE_P(Blocks, PcboardReader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, SecurityLevelIsUnsigned) {
  newDropDir();
  writeFile("PCBOARD.SYS", readFixture("PCBOARD.SYS"));
  // Records are 400 bytes long, so this is byte 107 of record 2. FA must read as 250, not as the
  // signed value -6.
  writeFile("USERS", overwrite(readFixture("USERS"), {{400 + 107, "\xFA"}}));
  readPcboard();
  EXPECT_EQ(session.securityLevel, 250);
}

TEST_F(DropFileTest, MissingPcboardSys) {
  newDropDir();
  writeFile("USERS", readFixture("USERS"));
  endsWith(readPcboard, "\xFE ERROR: " + std::string(session.dropPath) + "PCBOARD.SYS not found!\a\a\n");
}

TEST_F(DropFileTest, MissingUsersNamesDropDirectory) {
  newDropDir();
  writeFile("PCBOARD.SYS", readFixture("PCBOARD.SYS"));
  endsWith(readPcboard, "\xFE ERROR: " + std::string(session.dropPath) + "USERS not found!\a\a\n");
}

TEST_F(DropFileTest, ShortPcboardSys) {
  newDropDir();
  // The port byte at 125 is still there, but a block that is not complete counts as a reading
  // error.
  writeFile("PCBOARD.SYS", readFixture("PCBOARD.SYS").substr(0, 127));
  writeFile("USERS", readFixture("USERS"));
  endsWith(readPcboard, "\xFE Error reading file: " + std::string(session.dropPath) + "PCBOARD.SYS!\n\a\a");
}

TEST_F(DropFileTest, ShortUsersRecord) {
  newDropDir();
  writeFile("PCBOARD.SYS", readFixture("PCBOARD.SYS"));
  // Record 2 occupies bytes 400 to 799, so keeping 799 bytes loses just its last one.
  writeFile("USERS", readFixture("USERS").substr(0, 799));
  endsWith(readPcboard, "\xFE Error reading file: " + std::string(session.dropPath) + "USERS!\n\a\a");
}

TEST_F(DropFileTest, CallerRecordPastEndOfUsers) {
  newDropDir();
  // Record 4 would start at byte 1200, beyond the fixture's records. The file itself exists, so
  // the message is the reading error and not "not found".
  writeFile("PCBOARD.SYS", overwrite(readFixture("PCBOARD.SYS"), {{23, std::string("\x04\x00", 2)}}));
  writeFile("USERS", readFixture("USERS"));
  endsWith(readPcboard, "\xFE Error reading file: " + std::string(session.dropPath) + "USERS!\n\a\a");
}

}  // namespace
}  // namespace dropfile_test
