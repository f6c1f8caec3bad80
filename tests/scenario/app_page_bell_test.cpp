// The node page-bell check: the node record as the door reads it from the
// TriBBS tree, and the ends it takes when the tree is not what it expects.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/scenario/app_paging.h"
#include "tests/support/sim.h"

namespace {

using scenario::Result;

// Runs the door against a changed node record, configuration or data file and reads back what it
// reports about the page bell. The visits that succeed go through bellLine, which takes the report
// from its screen as one trimmed string, or gives a fixed text when the screen never came. The
// other tests check how the door ends: with an error screen, beeps and the closing screen, or with
// exit code 1 and a line on the console. Changes to the door's files, configuration or script are
// made after paging::door, which fills them in, and before scenario::run.
std::string bellLine(const Result& r) {
  const scenario::Frame* f = r.frameWith("The Page Bell on Node # ");
  if (!f) return "(no page-bell report)";
  // Index 22 is column 23, where the report starts. The longest report expected here has 33
  // characters, so 40 cells hold it whole and stop well before the frame at column 79.
  std::string line = f->row(7).substr(22, 40);
  // On a blank stretch find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

struct Flags {
  uint8_t firstByte;
  const char* shown;
};

class PageBellFlags : public ::testing::TestWithParam<Flags> {};

// Only 0x40 counts: 0x60 is on because it contains that bit, while 0xBF has every other bit set
// and is still off.
TEST_P(PageBellFlags, BitSixOfTheNodeRecordSwitchesTheBell) {
  paging::Visit v;
  v.keys = "333";
  scenario::Door d = paging::door(v);
  // Replaces the byte that paging::door wrote from pageBell, so that bits besides the bell's can
  // be set as well.
  d.files["TRIBBS/NODE1/NODE.DAT"][179] = char(GetParam().firstByte);
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(bellLine(r), std::string("The Page Bell on Node # 1 is ") + GetParam().shown + ".");
  // Back in the door's own directory: its hours file was found.
  EXPECT_NE(r.frameWith("The Sysop Is "), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, PageBellFlags,
                         ::testing::Values(Flags{0x40, "On"}, Flags{0x60, "On"}, Flags{0x20, "Off"},
                                           Flags{0x00, "Off"}, Flags{0xBF, "Off"}));

TEST(PageBell, TheNodeNumberShownIsTheRecords) {
  paging::Visit v;
  v.keys = "333";
  // Stored by paging::door in two bytes of the record, low byte first: 7 becomes 07 00.
  v.nodeId = 7;  // the drop file says node 1
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(bellLine(r), "The Page Bell on Node # 7 is Off.");
}

TEST(PageBell, AConfigurationPathOfAnyLengthIsReadAgainForLinesEightAndNine) {
  paging::Visit v;
  v.keys = "333";
  scenario::Door d = paging::door(v);
  const std::string dir = "DOOR/NODES/THE-FIRST-NODE-OF-THE-BOARD/CONFIGURATION-FILES-FOR-THE-PAGING-DOOR";
  // The configuration is put at the deep path under the tree's forward slashes; the argument below
  // names the same file with backslashes.
  d.files[dir + "/REZADI.CFG"] = d.config.text();
  std::string path = "C:\\" + dir + "\\REZADI.CFG";
  std::replace(path.begin(), path.end(), '/', '\\');
  // Keeps the case meaningful if the directory is ever renamed: 3 characters for the drive, 78 for
  // the directory and 11 for the file name make 92.
  ASSERT_GT(path.size(), 81u);
  d.args = {path, "LOCAL"};
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.frameWith("I can't find "), nullptr);
  EXPECT_EQ(bellLine(r), "The Page Bell on Node # 1 is Off.");
}

TEST(PageBell, AMainDirectoryWithoutNodeDatPointsAtLinesTwoAndEight) {
  paging::Visit v;
  scenario::Door d = paging::door(v);
  // No NODE.DAT is placed in this directory, so the lookup by way of the main directory has to
  // fail.
  d.config.mainDir = "C:\\DOOR";  // the node directory of line 9 is right
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = r.frameWith("I can't seem to find your ");
  ASSERT_NE(f, nullptr);
  paging::expectScreen(*f, [] {
    auto t = paging::frame();
    t.push_back({37, 5, "E R R O R !", 0x8C});
    t.push_back({5, 7, "I can't seem to find your ", 0x0F});
    t.push_back({31, 7, "NODE.DAT ", 0x0E});
    t.push_back({40, 7, "for this node.", 0x0F});
    t.push_back({5, 8, "Please check your .CFG file to ensure that line #'s ", 0x0F});
    t.push_back({57, 8, "2 ", 0x0A});
    t.push_back({59, 8, "and ", 0x0F});
    t.push_back({63, 8, "8 ", 0x0A});
    t.push_back({5, 9, "are correct.  Line #2 represents the path to your NODEx drop file", 0x0F});
    t.push_back({5, 10, "which should be the same as the NODE number your are trying to access.", 0x0F});
    t.push_back({5, 11, "Line #8 represents the PATH to your TRIBBS MAIN DIRECTORY.", 0x0F});
    t.push_back({5, 13, "If you should require further assistance please consult REZADI.DOC.", 0x0F});
    t.push_back({30, 22, "Press Any Key To Continue", 0x09});
    return t;
  }());
  // Other tones may sound before the error, so the comparison starts at the first one of 750 Hz.
  // Without any, the index ends at the log's size, tonesFrom returns an empty list and the
  // comparison fails cleanly.
  size_t first = 0;
  while (first < r.tones.size() && r.tones[first].hz != 750) ++first;
  auto tones = paging::tonesFrom(r, first);
  // Six beeps are twelve entries, a tone and a silence each; later sounds are cut off. The minimum
  // keeps resize from padding a shorter log with zero entries.
  tones.resize(std::min<size_t>(tones.size(), 12));
  EXPECT_EQ(tones, paging::beeps(6, 750, 200));
  EXPECT_NE(r.frameWith("Thank You For Using "), nullptr);
  EXPECT_EQ(r.frameWith("The Page Bell on Node # "), nullptr);
}

TEST(PageBell, AMissingSysdat2EndsThroughTheDataFileHook) {
  paging::Visit v;
  scenario::Door d = paging::door(v);
  d.files.erase("TRIBBS/NODE1/SYSDAT2.DAT");
  std::string out = sim::makeTempDir() + "/stdout";
  // Takes the place of the timed script: name and title key are typed at once, and descriptor 1 is
  // pointed at a file so that stray output can be checked afterwards.
  d.script = [out, typed = v.name + "\rt"](sim::Machine& m) {
    m.console->type(typed);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 1);
  };
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  // The text after the last line break of the transcript is compared; without a break, npos + 1 is
  // 0 and the whole transcript is taken.
  EXPECT_EQ(r.exitCode, 1);
  // The console's last line, after the local logon's.
  EXPECT_EQ(r.transcript.substr(r.transcript.rfind('\n') + 1),
            "Possibly Corrupted Data File: C:\\TRIBBS\\NODE1\\SYSDAT2.DAT");
  std::stringstream printed;
  printed << std::ifstream(out).rdbuf();
  EXPECT_EQ(printed.str(), "") << "the console, not the host's standard output";
  // Removes the temporary directory together with the captured output in it.
  std::filesystem::remove_all(std::filesystem::path(out).parent_path());
}

}  // namespace
