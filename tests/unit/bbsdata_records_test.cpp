/*
 * Checks how the data layer creates its default SYSDAT1.DAT, SYSDAT2.DAT and NODE.DAT, by calling
 * createDefaults and comparing the resulting files on the host side. Expected records are built
 * from byte offsets rather than the record structs, so a shifted field shows up as a difference.
 * createDefaults gives 0 for a file made, 1 for one already there and -1 for a failure. A new
 * NODE.DAT takes its number from the node count in SYSDAT1.DAT and may raise that count, so tests
 * that make a node prepare the system record first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bbsdata/bbs_data.h"
#include "tests/support/sim.h"
#include "tests/unit/bbsdata_file_size_limit.h"

namespace fs = std::filesystem;

namespace {

// The machine is booted once for the suite, while the tree is emptied before each test. Both
// directories are set again each time because some tests change nodeDir.
class RecordsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = sim::bootMachine(); }
  void SetUp() override {
    fs::remove_all(machine.cDrive + "/TRIBBS");
    fs::create_directories(machine.cDrive + "/TRIBBS/NODE1");
    std::strcpy(sharedFiles.mainDir, "C:\\TRIBBS");
    std::strcpy(sharedFiles.nodeDir, "C:\\TRIBBS\\NODE1");
  }
  // A missing file reads as an empty string, so tests that must tell missing from empty also ask
  // fs::exists.
  static std::string get(const std::string& name) {
    std::ifstream in(machine.cDrive + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
  // bytes are in place before the next call.
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(machine.cDrive + "/" + name, std::ios::binary) << bytes;
  }
  static sim::Machine machine;
};
sim::Machine RecordsTest::machine;

// Overwrites as many bytes as the value has, so the record keeps its size and later offsets stay
// put. No terminator is written; the zeros already in the record serve as one.
void text(std::string& record, size_t offset, const char* value) { record.replace(offset, std::strlen(value), value); }
// Stores the value low byte first: 2400 in four bytes becomes 60 09 00 00.
void word(std::string& record, size_t offset, uint32_t value, int bytes = 2) {
  for (int i = 0; i < bytes; ++i) record[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

TEST_F(RecordsTest, DefaultSystemRecordByteForByte) {
  ASSERT_EQ(dataFiles.sysdat1.createDefaults(), 0);
  std::string expected(4096, '\0');
  text(expected, 81, "Unnamed BBS");
  text(expected, 122, "Joe Sysop");
  text(expected, 183, "ZIP");
  text(expected, 203, "SCAN.EXE %F /ALL /NOMEM");
  const char* commands[] = {"PKZIP.EXE -a -ex %F", "PKUNZIP.EXE -o %F", "ARJ.EXE a %F",    "ARJ.EXE e %F",
                            "LHA.EXE a /m %F",     "LHA.EXE e %F",      "PAK.EXE a /c %F", "PAK.EXE e %F",
                            "PAK.EXE a %F",        "PAK.EXE e %F",      "PKZIP.EXE -a -ex %F", "PKUNZIP.EXE -o %F",
                            "RAR.EXE a %F",        "RAR.EXE e %F"};
  // Fourteen slots of 81 bytes: the last starts at 284 + 81 * 13 = 1337 and ends just before the
  // date at 1418.
  for (size_t i = 0; i < 14; ++i) text(expected, 284 + 81 * i, commands[i]);
  text(expected, 1418, "01/01/90");
  struct {
    size_t offset;
    uint32_t value;
  } numbers[] = {{1437, 60}, {1439, 5}, {1441, 60}, {1443, 100}, {1445, 10}, {1447, 60}, {1449, 1}};
  for (auto n : numbers) word(expected, n.offset, n.value);
  expected[1461] = 0x19;
  EXPECT_EQ(get("TRIBBS/SYSDAT1.DAT"), expected);
}

// The backslash is added without looking at the end of nodeDir, so a directory that already has
// one is stored with two.
TEST_F(RecordsTest, NodeSystemRecordNamesTheNodeDirectoryWithABackslash) {
  struct Case {
    const char* dir;
    const char* named;
  } cases[] = {{"C:\\TRIBBS\\NODE1", "C:\\TRIBBS\\NODE1\\"}, {"C:\\TRIBBS\\NODE1\\", "C:\\TRIBBS\\NODE1\\\\"}};
  for (const Case& k : cases) {
    fs::remove(machine.cDrive + "/TRIBBS/NODE1/SYSDAT2.DAT");
    std::strcpy(sharedFiles.nodeDir, k.dir);
    ASSERT_EQ(dataFiles.sysdat2.createDefaults(), 0);
    std::string expected(256, '\0');
    text(expected, 0, k.named);
    EXPECT_EQ(get("TRIBBS/NODE1/SYSDAT2.DAT"), expected) << k.dir;
  }
  // 3 + 77 = 80 characters, which the backslash would make 81. The call must fail rather than
  // store a cut name.
  std::string longest = "C:\\" + std::string(77, 'N');
  std::strcpy(sharedFiles.nodeDir, longest.c_str());
  EXPECT_EQ(dataFiles.sysdat2.createDefaults(), -1) << "no room for the backslash";
}

// Being there is enough: a file that is too short, empty or too long is left as it is and reported
// with 1. The five-byte SYSDAT1.DAT does not disturb the NODE.DAT call either, since no node has
// to be made.
TEST_F(RecordsTest, DefaultsNeverOverwriteAFile) {
  put("TRIBBS/SYSDAT1.DAT", "short");
  put("TRIBBS/NODE1/SYSDAT2.DAT", "");
  put("TRIBBS/NODE1/NODE.DAT", std::string(9000, 'n'));
  EXPECT_EQ(dataFiles.sysdat1.createDefaults(), 1);
  EXPECT_EQ(dataFiles.sysdat2.createDefaults(), 1);
  EXPECT_EQ(dataFiles.nodeDat.createDefaults(), 1);
  EXPECT_EQ(get("TRIBBS/SYSDAT1.DAT"), "short");
  EXPECT_EQ(get("TRIBBS/NODE1/SYSDAT2.DAT"), "");
  EXPECT_EQ(get("TRIBBS/NODE1/NODE.DAT"), std::string(9000, 'n'));
}

TEST_F(RecordsTest, ANewNodeTakesTheNextNumber) {
  ASSERT_EQ(dataFiles.sysdat1.createDefaults(), 0);
  std::string system = get("TRIBBS/SYSDAT1.DAT");
  // The node count lies at offset 1427. With 3 nodes counted, the new one must get number 4,
  // expected at offset 159 of its own record.
  word(system, 1427, 3);
  system[1463] = char(0xFF);  // reserved flag bits and tail, cleared by every writer
  system[4095] = 'r';
  put("TRIBBS/SYSDAT1.DAT", system);
  ASSERT_EQ(dataFiles.nodeDat.createDefaults(), 0);
  std::string node = get("TRIBBS/NODE1/NODE.DAT");
  std::string expected(4096, '\0');
  text(expected, 0, "ATS0=0Q0E0M0V1H0S2=43X1^M");
  text(expected, 81, "ARQ");
  text(expected, 86, "ATZ^M");
  text(expected, 102, "ATA^M");
  text(expected, 118, "ATH0^M");
  text(expected, 134, "ATH1^M");
  text(expected, 150, "01/01/90");
  word(expected, 159, 4);
  struct {
    size_t offset;
    uint32_t value;
  } numbers[] = {{161, 1}, {163, 5}, {165, 1}, {169, 3}};
  for (auto n : numbers) word(expected, n.offset, n.value);
  word(expected, 175, 2400, 4);
  expected[179] = 0x20;
  EXPECT_EQ(node, expected);
  std::string after = get("TRIBBS/SYSDAT1.DAT");
  EXPECT_EQ(uint8_t(after[1427]), 4);
  EXPECT_EQ(after[1463], char(0x07)) << "bits 19-23 cleared, 16-18 kept";
  EXPECT_EQ(after[4095], '\0');
  // Compared only up to the count, which has itself gone from 3 to 4.
  EXPECT_EQ(after.substr(0, 1427), system.substr(0, 1427));
}

// Passing 0 asks for the count plus one; another value is used as given. The count afterwards is
// the larger of the old count and the number taken, and a count of 65535 has no successor in 16
// bits.
TEST_F(RecordsTest, AChosenNodeNumberRaisesTheCountBelowIt) {
  struct Case {
    uint16_t countBefore, chosen;
    int result;
    uint16_t nodeId, countAfter;
  } cases[] = {
      {3, 0, 0, 4, 4},          // the next number
      {3, 7, 0, 7, 7},          // a higher one: later nodes come after it
      {3, 2, 0, 2, 3},          // a lower one keeps the count
      {0, 1, 0, 1, 1},          //
      {65534, 0, 0, 65535, 65535},
      {65535, 0, -1, 0, 65535},  // no number left: no node
      {65535, 9, 0, 9, 65535},
  };
  for (const Case& k : cases) {
    // Each case needs an empty tree, because a NODE.DAT left by the case before would make
    // createDefaults return 1.
    fs::remove_all(machine.cDrive + "/TRIBBS");
    fs::create_directories(machine.cDrive + "/TRIBBS/NODE1");
    // A complete default record is made first and only its count patched, since a node cannot be
    // made from a partial system record.
    ASSERT_EQ(dataFiles.sysdat1.createDefaults(), 0);
    std::string system = get("TRIBBS/SYSDAT1.DAT");
    word(system, 1427, k.countBefore);
    put("TRIBBS/SYSDAT1.DAT", system);
    EXPECT_EQ(dataFiles.nodeDat.createDefaults(k.chosen), k.result) << k.countBefore << " " << k.chosen;
    std::string node = get("TRIBBS/NODE1/NODE.DAT");
    if (k.result == 0) {
      ASSERT_EQ(node.size(), 4096u);
      EXPECT_EQ(uint8_t(node[159]) | uint8_t(node[160]) << 8, k.nodeId) << k.countBefore << " " << k.chosen;
    } else {
      EXPECT_FALSE(fs::exists(machine.cDrive + "/TRIBBS/NODE1/NODE.DAT"));
    }
    std::string after = get("TRIBBS/SYSDAT1.DAT");
    EXPECT_EQ(uint8_t(after[1427]) | uint8_t(after[1428]) << 8, k.countAfter) << k.countBefore << " " << k.chosen;
  }
}

// On a disk with room for only part of a record, a new SYSDAT1.DAT,
// SYSDAT2.DAT or NODE.DAT is not made at all: no short file, no temporary
// one, and the next try, with room, makes it whole.
TEST_F(RecordsTest, ADefaultFileIsCompleteOrNotThere) {
  struct Case {
    const char* file;
    int (*create)();
    size_t size;
  } cases[] = {
      {"TRIBBS/SYSDAT1.DAT", [] { return dataFiles.sysdat1.createDefaults(); }, 4096},
      {"TRIBBS/NODE1/SYSDAT2.DAT", [] { return dataFiles.sysdat2.createDefaults(); }, 256},
      {"TRIBBS/NODE1/NODE.DAT", [] { return dataFiles.nodeDat.createDefaults(); }, 4096},
  };
  for (const Case& k : cases) {
    SetUp();
    // Only NODE.DAT needs a system record beforehand. Making one for the SYSDAT1.DAT case would
    // leave nothing to create.
    if (std::string(k.file).find("NODE.DAT") != std::string::npos) {
      ASSERT_EQ(dataFiles.sysdat1.createDefaults(), 0);
    }
    // Empty in the first two cases, where the file does not exist yet; the comparison below then
    // expects it to be still without content.
    std::string system = get("TRIBBS/SYSDAT1.DAT");
    {
      // Half the size lets a write begin but not finish. For NODE.DAT the limit is 2048, above the
      // count's offset 1427, so the limit alone would not keep the count from being raised. The
      // block ends before the retry, which needs the old limit back.
      bbsdata_test::FileSizeLimit disk(k.size / 2);
      EXPECT_EQ(k.create(), -1) << k.file;
    }
    EXPECT_FALSE(fs::exists(machine.cDrive + "/" + k.file)) << k.file;
    std::string node = machine.cDrive + "/TRIBBS/NODE1";
    for (const auto& dir : {fs::path(machine.cDrive) / "TRIBBS", fs::path(node)})
      for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    EXPECT_EQ(get("TRIBBS/SYSDAT1.DAT"), system) << "no node number taken";
    EXPECT_EQ(k.create(), 0) << k.file;
    EXPECT_EQ(get(k.file).size(), k.size) << k.file;
  }
}

// The leftover is longer than the 256-byte record, so writing over it without cutting it would
// leave a tail of 't' in the result. A directory passed in is stored as given, with no backslash
// added.
TEST_F(RecordsTest, AnEarlierTemporaryFileIsReplaced) {
  put("TRIBBS/NODE1/SYSDAT2.$$$", std::string(1000, 't'));
  ASSERT_EQ(dataFiles.sysdat2.createDefaults("C:\\TRIBBS"), 0);
  std::string expected(256, '\0');
  text(expected, 0, "C:\\TRIBBS");
  EXPECT_EQ(get("TRIBBS/NODE1/SYSDAT2.DAT"), expected);
  EXPECT_FALSE(fs::exists(machine.cDrive + "/TRIBBS/NODE1/SYSDAT2.$$$"));
}

TEST_F(RecordsTest, ANodeWithoutACompleteSystemRecordIsNotCreated) {
  put("TRIBBS/SYSDAT1.DAT", std::string(100, 's'));
  std::strcpy(sharedFiles.nodeDir, "C:\\TRIBBS\\NODE1");
  // The incomplete record ends the process with code 1, so the call runs in a child process. The
  // disk is shared with it, and the checks below see what it left there. The four backslashes in
  // the pattern stand for one in the message.
  EXPECT_EXIT(
      {
        sim::reportConOnExit(machine);
        dataFiles.nodeDat.createDefaults();
      },
      ::testing::ExitedWithCode(1), "^Possibly Corrupted Data File: C:\\\\TRIBBS\\\\SYSDAT1.DAT$");
  EXPECT_FALSE(fs::exists(machine.cDrive + "/TRIBBS/NODE1/NODE.DAT"));
  EXPECT_TRUE(fs::is_empty(machine.cDrive + "/TRIBBS/NODE1")) << "no temporary file either";
}

TEST_F(RecordsTest, PageBellIsBitSixOfTheFirstFlagByte) {
  struct Case {
    // 0x40 has bit 6 alone and 0xBF has every bit but that one, so reading a neighbouring bit
    // would fail a row.
    uint8_t flags;
    bool on;
  } cases[] = {{0x40, true}, {0x60, true}, {0x20, false}, {0x00, false}, {0xBF, false}, {0xFF, true}};
  NODEDATA record{};
  for (const Case& k : cases) {
    record.nodeFlags[0] = k.flags;
    EXPECT_EQ(nodeFlag(record, pageBell), k.on) << int(k.flags);
  }
  // The record still holds 0xFF from the last row; clearing bit 6 alone gives 0xBF. Reordering the
  // rows would change this result.
  setNodeFlag(record, pageBell, false);
  EXPECT_EQ(record.nodeFlags[0], 0xBF);
}

}  // namespace
