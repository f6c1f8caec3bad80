/*
 * Checks how DOS paths become host paths and how the file calls act on them. A temporary host tree
 * holds one directory for C: and one for D:, and resolve() or a dos call is compared with what
 * lies there. The machine and its tree are shared by the whole suite, so files a test creates stay
 * for the later ones; only C:'s current directory is reset before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/dos_path.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace fs = std::filesystem;
using pc::dospath::Need;
using pc::dospath::resolve;

namespace {

class DosPathTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    outside = sim::makeTempDir();
    fs::create_directory(outside + "/c");
    fs::create_directory(outside + "/d");
    sim::Setup s;
    s.cDrive = outside + "/c";
    machine = sim::bootMachine(s);
    pc::setDrive('D', outside + "/d");
    // Expected paths are built from the canonical form, since a temporary directory may itself be
    // reached through a symbolic link.
    c = fs::canonical(s.cDrive).string();
    touch("Tribbs/Node1/node.dat");
    touch("Tribbs/SysDat1.Dat");
    // Three names that differ only in case need a host file system that tells case apart; on
    // another they would be one file.
    touch("case/abc");
    touch("case/ABC");
    touch("case/Abc");
    touch("case/Abd");
    // Lies beside both drive roots, so it can be reached only by a path that climbs out of one.
    std::ofstream(outside + "/secret.txt") << "outside";
    std::ofstream(outside + "/d/Readme.Txt") << "d";
  }
  void SetUp() override { ASSERT_EQ(dosChdir("C:\\"), DOS_OK); }

  static void touch(const std::string& relative) {
    fs::path p = fs::path(c) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << relative;
  }
  // Folds an error into the returned string, so a failed lookup shows its code in the comparison
  // instead of an empty path.
  static std::string host(const char* dos, Need need = Need::existing) {
    auto r = resolve(dos, need);
    return r.error ? "error " + std::to_string(r.error) : r.host;
  }

  static sim::Machine machine;
  static std::string outside, c;
};
sim::Machine DosPathTest::machine;
std::string DosPathTest::outside, DosPathTest::c;

// Also covers slashes of either kind, doubled separators, "." and "..", and a path without a
// drive. The root resolves to the drive's directory with no trailing slash, hence the empty
// suffix.
TEST_F(DosPathTest, ComponentsMatchWhateverTheirCase) {
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"C:\\TRIBBS\\NODE1\\NODE.DAT", "/Tribbs/Node1/node.dat"},
      {"c:/tribbs/node1/Node.Dat", "/Tribbs/Node1/node.dat"},
      {"C:\\TRIBBS\\\\NODE1/.\\NODE.DAT", "/Tribbs/Node1/node.dat"},
      {"\\TRIBBS\\SYSDAT1.DAT", "/Tribbs/SysDat1.Dat"},
      {"C:\\TRIBBS\\NODE1\\..\\SYSDAT1.DAT", "/Tribbs/SysDat1.Dat"},
      {"C:\\", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(host(k.dos), c + k.host) << k.dos;
}

// "aBC" has no exact match among ABC, Abc and abc, so the first in byte order wins: capitals sort
// before small letters, which gives ABC. A fixed order keeps the answer independent of how the
// host lists the directory.
TEST_F(DosPathTest, ExactNameFirstElseTheMatchThatSortsFirst) {
  EXPECT_EQ(host("C:\\CASE\\Abc"), c + "/case/Abc");
  EXPECT_EQ(host("C:\\CASE\\abc"), c + "/case/abc");
  EXPECT_EQ(host("C:\\CASE\\aBC"), c + "/case/ABC");
  EXPECT_EQ(host("C:\\CASE\\ABD"), c + "/case/Abd");
}

// The error depends on which component is missing: a directory on the way gives path not found,
// the last name gives file not found. With Need::parent the last name may be missing and is
// appended as written.
TEST_F(DosPathTest, MissingComponents) {
  EXPECT_EQ(resolve("C:\\NOWHERE\\NODE.DAT", Need::existing).error, DOS_PATH_NOT_FOUND);
  EXPECT_EQ(resolve("C:\\NOWHERE\\NODE.DAT", Need::parent).error, DOS_PATH_NOT_FOUND);
  EXPECT_EQ(resolve("C:\\TRIBBS\\MISSING.DAT", Need::existing).error, DOS_FILE_NOT_FOUND);
  EXPECT_EQ(host("C:\\TRIBBS\\New.Dat", Need::parent), c + "/Tribbs/New.Dat");
  EXPECT_EQ(resolve("", Need::existing).error, DOS_PATH_NOT_FOUND);
}

TEST_F(DosPathTest, NewFilesGetTheNameAsWritten) {
  DOSFILE* f = dosFopen("C:\\tribbs\\NewFile.Txt", "w");
  ASSERT_NE(f, nullptr);
  dosFclose(f);
  EXPECT_TRUE(fs::exists(c + "/Tribbs/NewFile.Txt"));
}

TEST_F(DosPathTest, DrivesMapToTheirDirectories) {
  EXPECT_EQ(host("D:\\README.TXT"), fs::canonical(outside + "/d").string() + "/Readme.Txt");
  EXPECT_EQ(resolve("Q:\\README.TXT", Need::existing).error, DOS_PATH_NOT_FOUND);
  // Drive numbers count from 0 for A, so Q is 16 and D is 3.
  EXPECT_EQ(dosSetDrive('Q' - 'A'), DOS_INVALID_DRIVE);
  EXPECT_EQ(dosSetDrive('D' - 'A'), DOS_OK);
  EXPECT_EQ(host("README.TXT"), fs::canonical(outside + "/d").string() + "/Readme.Txt");
  // The selected drive outlives the test on the shared machine; later paths without a drive letter
  // rely on C: being current.
  EXPECT_EQ(dosSetDrive('C' - 'A'), DOS_OK);
}

// ".." at the root stays at the root. "C:\..\SECRET.TXT" is therefore looked up as C:\SECRET.TXT,
// which does not exist, and the result is an ordinary file not found.
TEST_F(DosPathTest, NoPathLeavesTheDriveRoot) {
  EXPECT_EQ(host("C:\\..\\..\\TRIBBS\\SYSDAT1.DAT"), c + "/Tribbs/SysDat1.Dat");
  EXPECT_EQ(resolve("C:\\..\\SECRET.TXT", Need::existing).error, DOS_FILE_NOT_FOUND);
  EXPECT_EQ(resolve("..\\..\\..\\secret.txt", Need::existing).error, DOS_FILE_NOT_FOUND);
  EXPECT_EQ(host("C:\\..\\..\\..", Need::existing), c);
  EXPECT_EQ(dosFopen("C:\\..\\secret.txt", "r"), nullptr);
}

TEST_F(DosPathTest, RelativePathsUseTheDrivesCurrentDirectory) {
  ASSERT_EQ(dosChdir("c:\\tribbs"), DOS_OK);
  char cwd[81];
  EXPECT_STREQ(dosGetCwd(cwd, sizeof cwd), "C:\\Tribbs");
  EXPECT_EQ(host("NODE1\\NODE.DAT"), c + "/Tribbs/Node1/node.dat");
  // No backslash after the colon: the path is relative to C:'s current directory, not to its root.
  EXPECT_EQ(host("C:NODE1\\NODE.DAT"), c + "/Tribbs/Node1/node.dat");
  EXPECT_EQ(host("..\\CASE\\ABC"), c + "/case/ABC");
  EXPECT_EQ(dosChdir("NODE1"), DOS_OK);
  EXPECT_STREQ(dosGetCwd(cwd, sizeof cwd), "C:\\Tribbs\\Node1");
  // The size includes the terminating zero, so 6 leaves room for five characters.
  EXPECT_STREQ(dosGetCwd(cwd, 6), "C:\\Tr");
  // A file is no directory, so this fails like a missing path, and neither failure moves the
  // current directory, as the last check shows.
  EXPECT_EQ(dosChdir("NODE.DAT"), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dosChdir("C:\\MISSING"), DOS_PATH_NOT_FOUND);
  EXPECT_STREQ(dosGetCwd(cwd, sizeof cwd), "C:\\Tribbs\\Node1");
}

TEST_F(DosPathTest, FilesAndDirectoriesByDosPath) {
  EXPECT_EQ(dosExists("C:\\TRIBBS\\NODE1"), 1);
  EXPECT_EQ(dosExists("C:\\TRIBBS\\NODE1\\NODE.DAT"), 1);
  EXPECT_EQ(dosExists("C:\\TRIBBS\\NODE9"), 0);
  EXPECT_EQ(dosMkdir("C:\\TRIBBS\\Mwork"), DOS_OK);
  // Differs from the existing Mwork only in case and so names the same directory.
  EXPECT_EQ(dosMkdir("C:\\TRIBBS\\MWORK"), DOS_ACCESS_DENIED);
  EXPECT_TRUE(fs::is_directory(c + "/Tribbs/Mwork"));
  DOSFILE* f = dosFopen("C:\\TRIBBS\\MWORK\\A.TMP", "w");
  ASSERT_NE(f, nullptr);
  dosFclose(f);
  EXPECT_EQ(dosRename("C:\\TRIBBS\\MWORK\\A.TMP", "C:\\TRIBBS\\MWORK\\B.TMP"), DOS_OK);
  EXPECT_TRUE(fs::exists(c + "/Tribbs/Mwork/B.TMP"));
  // Renaming onto an existing file is refused rather than replacing it, so B.TMP is still there to
  // remove next.
  EXPECT_EQ(dosRename("C:\\TRIBBS\\MWORK\\B.TMP", "C:\\TRIBBS\\SYSDAT1.DAT"), DOS_ACCESS_DENIED);
  EXPECT_EQ(dosRemove("C:\\TRIBBS\\MWORK\\B.TMP"), DOS_OK);
  EXPECT_EQ(dosRemove("C:\\TRIBBS\\MWORK\\B.TMP"), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dosRemove("C:\\TRIBBS\\MWORK"), DOS_ACCESS_DENIED);
  EXPECT_EQ(dosFopen("C:\\TRIBBS\\MWORK", "rb"), nullptr);
  EXPECT_EQ(dosLastError(), DOS_ACCESS_DENIED);
}

}  // namespace
