/*
 * Exercises the data file classes through the global dataFiles object, on files placed in the
 * simulated C: drive. Failures are reported through the hook sharedFiles.dataFileError, which
 * SetUp points at a recorder so that a test can go on and compare the messages. Since dataFiles
 * and sharedFiles outlive each test, SetUp resets the paths and the directory tree, and TearDown
 * closes what was opened. The last test puts the exiting hook in place and runs it in a child
 * process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "tests/support/sim.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> reports;

// Formats the message as the hook's caller passes it and returns, so the code under test carries
// on after a failure.
int recordReport(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  reports.push_back(text);
  return 0;
}

class DataFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = sim::bootMachine(); }
  void SetUp() override {
    sharedFiles.dataFileError = recordReport;
    reports.clear();
    std::strcpy(sharedFiles.mainDir, "C:\\Tribbs");
    // The case differs on purpose from the host directory Node1 made below; the files must be
    // found all the same.
    std::strcpy(sharedFiles.nodeDir, "c:\\tribbs\\node1");
    fs::remove_all(machine.cDrive + "/Tribbs");
    fs::create_directories(machine.cDrive + "/Tribbs/Node1");
    fs::create_directories(machine.cDrive + "/Tribbs/MWORK");
  }
  // A file left open would carry over into the next test, whose SetUp deletes the directory under
  // it.
  void TearDown() override {
    dataFiles.sysdat1.close();
    dataFiles.sysdat2.close();
    dataFiles.nodeDat.close();
    dataFiles.usersIdx.close();
    dataFiles.msgHdr.close();
    dataFiles.eventsDat.close();
  }
  static void put(const std::string& name, size_t length, char fill = 'x') {
    std::ofstream(machine.cDrive + "/" + name, std::ios::binary) << std::string(length, fill);
  }
  static sim::Machine machine;
};
sim::Machine DataFileTest::machine;

TEST_F(DataFileTest, CountsWholeRecordsOnly) {
  // 4095 bytes do not fill one record, so count() gives 0 and asking for at least one record is
  // reported.
  put("Tribbs/SYSDAT1.DAT", 4095);
  ASSERT_TRUE(dataFiles.sysdat1.open());
  EXPECT_EQ(dataFiles.sysdat1.count(), 0);
  dataFiles.sysdat1.checkCount(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Possibly Corrupted Data File: C:\\TRIBBS\\SYSDAT1.DAT");
  EXPECT_TRUE(dataFiles.sysdat1.isOpen) << "a returning hook leaves it open";
  // 8193 bytes hold two records and one odd byte, which is ignored, so checkCount(2) adds no
  // report.
  put("Tribbs/Node1/NODE.DAT", 2 * 4096 + 1);
  ASSERT_TRUE(dataFiles.nodeDat.open());
  EXPECT_EQ(dataFiles.nodeDat.count(), 2);
  dataFiles.nodeDat.checkCount(2);
  EXPECT_EQ(reports.size(), 1u);
  dataFiles.nodeDat.close();
  EXPECT_EQ(dataFiles.nodeDat.count(), 0);
  dataFiles.nodeDat.checkCount(1);
  EXPECT_EQ(reports.size(), 1u) << "a closed file is not checked";
}

TEST_F(DataFileTest, OpeningAMissingFileCreatesItEmpty) {
  ASSERT_TRUE(dataFiles.sysdat2.open());
  EXPECT_STREQ(dataFiles.sysdat2.path, "C:\\TRIBBS\\NODE1\\SYSDAT2.DAT");
  EXPECT_EQ(fs::file_size(machine.cDrive + "/Tribbs/Node1/SYSDAT2.DAT"), 0u);
  dataFiles.sysdat2.checkCount(1);
  EXPECT_EQ(reports, std::vector<std::string>{"Possibly Corrupted Data File: C:\\TRIBBS\\NODE1\\SYSDAT2.DAT"});
}

TEST_F(DataFileTest, AnExistingFileIsNeverCut) {
  put("Tribbs/Node1/NODE.DAT", 4096, 'n');
  ASSERT_TRUE(dataFiles.nodeDat.open());
  EXPECT_EQ(dataFiles.nodeDat.count(), 1);
  dataFiles.nodeDat.close();
  // Opening creates missing files, so the size is taken again to show that an existing one was not
  // truncated.
  EXPECT_EQ(fs::file_size(machine.cDrive + "/Tribbs/Node1/NODE.DAT"), 4096u);
}

TEST_F(DataFileTest, AFileThatCannotBeOpenedIsReported) {
  // The directory does not exist, so the file can be neither opened nor created there.
  std::strcpy(sharedFiles.mainDir, "C:\\NOWHERE");
  EXPECT_EQ(dataFiles.msgHdr.open(7), 0);
  EXPECT_FALSE(dataFiles.msgHdr.isOpen);
  EXPECT_EQ(reports, std::vector<std::string>{"Unable to open: C:\\NOWHERE\\MWORK\\M0007.HDR"});
  EXPECT_EQ(dataFiles.msgHdr.read(1), 0);
}

TEST_F(DataFileTest, RecordsMoveByNumber) {
  ASSERT_TRUE(dataFiles.nodeDat.open());
  // Record numbers start at 1; the read of record 0 further down must fail.
  for (uint16_t n = 1; n <= 3; ++n) {
    dataFiles.nodeDat.data.nodeId = n;
    EXPECT_NE(dataFiles.nodeDat.write(n), 0);
  }
  dataFiles.nodeDat.close();
  // A failed read leaves the buffer alone, so nodeId is still 3 from the last write.
  EXPECT_EQ(dataFiles.nodeDat.read(2), 0) << "closed";
  EXPECT_EQ(dataFiles.nodeDat.data.nodeId, 3) << "unchanged";
  ASSERT_TRUE(dataFiles.nodeDat.open());
  EXPECT_EQ(dataFiles.nodeDat.count(), 3);
  EXPECT_NE(dataFiles.nodeDat.read(2), 0);
  EXPECT_EQ(dataFiles.nodeDat.data.nodeId, 2);
  EXPECT_EQ(dataFiles.nodeDat.read(4), 0) << "past the end: a bounded number of reopens, then 0";
  EXPECT_TRUE(dataFiles.nodeDat.isOpen);
  EXPECT_EQ(dataFiles.nodeDat.read(0), 0);
  EXPECT_TRUE(reports.empty());
}

TEST_F(DataFileTest, ClassesNameTheirFiles) {
  ASSERT_TRUE(dataFiles.msgHdr.open(7));
  EXPECT_STREQ(dataFiles.msgHdr.path, "C:\\TRIBBS\\MWORK\\M0007.HDR");
  // Numbers are padded to four digits but not cut to them. Opening again without a close moves the
  // object on to the new file.
  ASSERT_TRUE(dataFiles.msgHdr.open(12345));
  EXPECT_STREQ(dataFiles.msgHdr.path, "C:\\TRIBBS\\MWORK\\M12345.HDR");
  EXPECT_TRUE(fs::exists(machine.cDrive + "/Tribbs/MWORK/M0007.HDR")) << "created with the name as written";
  ASSERT_TRUE(dataFiles.usersIdx.open(1));
  EXPECT_STREQ(dataFiles.usersIdx.path, "C:\\TRIBBS\\MWORK\\ALIAS.IDX");
  dataFiles.usersIdx.open(2);
  EXPECT_STREQ(dataFiles.usersIdx.path, "C:\\TRIBBS\\MWORK\\ALIAS.IDX");
  EXPECT_TRUE(dataFiles.usersIdx.isOpen) << "any other value leaves it as it was";
  // SetUp does not make NWORK, and opening creates only the file, not its directory.
  fs::create_directories(machine.cDrive + "/Tribbs/Node1/NWORK");
  ASSERT_TRUE(dataFiles.eventsDat.open("events.dat"));
  EXPECT_STREQ(dataFiles.eventsDat.path, "C:\\TRIBBS\\NODE1\\NWORK\\EVENTS.DAT");
}

TEST_F(DataFileTest, PathsOver80CharactersAreRefused) {
  // 73 characters plus the 9 of \NODE.DAT make 82. The full path is not usable, so the report
  // gives the bare file name.
  std::string deep = "C:\\" + std::string(70, 'D');
  std::strcpy(sharedFiles.nodeDir, deep.c_str());
  EXPECT_EQ(dataFiles.nodeDat.open(), 0);
  EXPECT_EQ(reports, std::vector<std::string>{"Unable to open: NODE.DAT"});
  std::string long81(81, 'P');
  // The DATAFILE reference gives the open() that takes a whole path, here 81 characters, one too
  // many.
  DATAFILE<SYSDAT1DATA>& any = dataFiles.sysdat1;
  EXPECT_EQ(any.open(long81.c_str()), 0);
  EXPECT_EQ(reports.back(), "Unable to open: " + long81);
  EXPECT_FALSE(dataFiles.sysdat1.isOpen);
  // 80 characters would fit alone, but not with the node directory in front.
  std::string name(80, 'e');
  EXPECT_EQ(dataFiles.eventsDat.open(name.c_str()), 0);
  EXPECT_EQ(reports.back(), "Unable to open: " + name);
}

TEST_F(DataFileTest, TheDefaultHookPrintsTheMessageAndEndsWithCodeOne) {
  // Also changes the parent's hook; the next SetUp puts the recorder back.
  sharedFiles.dataFileError = reportAndExit;
  std::strcpy(sharedFiles.mainDir, "C:\\NOWHERE");
  EXPECT_EXIT(
      {
        sim::reportConOnExit(machine);  // the message goes to the console
        dataFiles.sysdat1.open();
      },
      ::testing::ExitedWithCode(1), "^Unable to open: C:\\\\NOWHERE\\\\SYSDAT1.DAT$");
}

}  // namespace
