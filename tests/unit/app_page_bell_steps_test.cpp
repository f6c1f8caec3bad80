// The page-bell steps one by one on the simulated machine, without the rest
// of the door.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/page_bell.h"
#include "bbsdata/bbs_data.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace fs = std::filesystem;

namespace {

// Climbs from tests/unit to the source root, so moving this file to another depth breaks the path.
const fs::path kExample = fs::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "bbs" / "TRIBBS";

class PageBellSteps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    scrInit();
  }
  void SetUp() override {
    // A fresh copy for each test, because they change the data, as the node number test does to
    // NODE.DAT. DOOR is not cleared, so a REZADI.CFG from an earlier test stays until config()
    // writes a new one.
    fs::remove_all(machine.cDrive + "/TRIBBS");
    fs::copy(kExample, machine.cDrive + "/TRIBBS", fs::copy_options::recursive);
    fs::create_directories(machine.cDrive + "/DOOR");
    ASSERT_EQ(dosChdir("C:\\DOOR"), DOS_OK);
    app.configPath = "REZADI.CFG";
  }
  static void config(const std::string& line8, const std::string& line9) {
    std::ofstream(machine.cDrive + "/DOOR/REZADI.CFG", std::ios::binary)
        << "TRIBBS\r\nC:\\TRIBBS\\NODE1\r\nBoard\r\nSysop\r\n0\r\nFOSSIL\r\nANSI\r\n" << line8 << "\r\n" << line9
        << "\r\n";
  }
  static std::string cwd() {
    char buffer[81];
    return dosGetCwd(buffer, sizeof buffer);
  }
  static sim::Machine machine;
};
sim::Machine PageBellSteps::machine;

std::string videoRow(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(peekb(0xB800, uint16_t(((row - 1) * 80 + c) * 2)));
  // For a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is empty.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}
// Rows and columns count from 1 and the attribute follows its character: row 6, column 1 is offset
// 5 * 80 * 2 + 1 = 801.
uint8_t videoAttr(int row, int column) { return peekb(0xB800, uint16_t(((row - 1) * 80 + column - 1) * 2 + 1)); }

TEST_F(PageBellSteps, TheCheckRunsInTheMainDirectoryAndComesBack) {
  config("C:\\TRIBBS  the main directory", "c:\\tribbs\\node1");
  readDataPaths();
  EXPECT_STREQ(sharedFiles.mainDir, "C:\\TRIBBS");
  EXPECT_STREQ(sharedFiles.nodeDir, "c:\\tribbs\\node1");
  // Must come before enterMainDir(), or restoreDir() would have no way back to C:\DOOR.
  saveCurrentDir();
  enterMainDir();
  EXPECT_EQ(cwd(), "C:\\TRIBBS");
  checkPageBell();
  EXPECT_EQ(bellCheck.pageBellOn, 0);
  EXPECT_EQ(nodeIdShown(), 1);
  EXPECT_STREQ(sharedFiles.mainDir, "C:\\TRIBBS") << "as SYSDAT2.DAT names it";
  EXPECT_EQ(sharedFiles.shareLoaded, 1);
  EXPECT_TRUE(dataFiles.usersDat.isOpen);
  restoreDir();
  EXPECT_EQ(cwd(), "C:\\DOOR");
}

TEST_F(PageBellSteps, NodeNumbersAboveThirtyTwoThousandStayPositive) {
  // nodeId is the little-endian word at offset 159 of the node record.
  std::fstream node(machine.cDrive + "/TRIBBS/NODE1/NODE.DAT", std::ios::in | std::ios::out | std::ios::binary);
  node.seekp(159);
  // 40000 is 0x9C40, stored as 40 then 9C. Read as a signed 16-bit number it would be -25536.
  node.put(char(40000 & 0xFF)).put(char(40000 >> 8));
  node.close();
  config("C:\\TRIBBS", "C:\\TRIBBS\\NODE1");
  readDataPaths();
  saveCurrentDir();
  enterMainDir();
  checkPageBell();
  restoreDir();
  EXPECT_EQ(nodeIdShown(), 40000);
}

TEST_F(PageBellSteps, AConfigurationNotReadableTheSecondTimeIsReportedOnTheLocalConsoleOnly) {
  app.configPath = "C:\\DOOR\\GONE.CFG";
  EXPECT_EXIT(
      {
        pc::setProcessExit([](int code) {
          // Runs in the child as it exits, while the screen is still in video memory. Column 14 is
          // where the text after the error heading starts, and column 65 is the final full stop of
          // row 7.
          std::string verdict = videoRow(6) + "|" + videoRow(7) + "|" + std::to_string(videoAttr(6, 1)) + "," +
                                std::to_string(videoAttr(6, 14)) + "," + std::to_string(videoAttr(7, 65));
          // The pattern expects 900 Hz followed by 0 six times, that is, six beeps that are each
          // switched off.
          for (const auto& t : PageBellSteps::machine.speaker->tones) verdict += "," + std::to_string(t.hz);
          if (PageBellSteps::machine.line[0]->received.empty()) verdict += "|nothing sent";
          std::fprintf(stderr, "%s\n", verdict.c_str());
          std::_Exit(code);
        });
        readDataPaths();
      },
      ::testing::ExitedWithCode(0),
      "^E R R O R !  I can't find C:\\\\DOOR\\\\GONE.CFG !\\|"
      "Please check your REZADI current or see REZADI.DOC for more info.\\|140,10,10"
      "(,900,0){6}\\|nothing sent\n$");
}

TEST_F(PageBellSteps, AWordTooLongForADirectoryIsLeftOut) {
  // Three characters and 78 more make 81, one over the 80 that a path may have.
  config("C:\\" + std::string(78, 'T'), "");
  readDataPaths();
  EXPECT_STREQ(sharedFiles.mainDir, "");
  EXPECT_STREQ(sharedFiles.nodeDir, "");
  enterMainDir();
  EXPECT_EQ(cwd(), "C:\\DOOR") << "an empty line 8 changes nothing";
}

TEST_F(PageBellSteps, AnEmptyNodeDirectoryPutsNothingAtTheDrivesRoot) {
  config("C:\\TRIBBS", "");
  EXPECT_EXIT(
      {
        sim::reportConOnExit(machine);
        readDataPaths();
        enterMainDir();
        checkPageBell();
      },
      ::testing::ExitedWithCode(1), "^Unable to open: \\\\SYSDAT2.DAT$");
  // The child shares the host directory, so a file it had created at the root would be visible
  // here.
  EXPECT_FALSE(fs::exists(machine.cDrive + "/SYSDAT2.DAT"));
}

}  // namespace
