// Several nodes at once: real processes, real locks, the real clock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "host/host.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace fs = std::filesystem;

namespace {

std::string cDrive;

class LocksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cDrive = sim::makeTempDir();
    pc::setDrive('C', cDrive);
    pc::setClock(host::makeRealClock());
    pc::boot();
    // A minute of one-second tries would make these tests slow, not better.
    sharedFiles.retryWaitMs = 20;
  }
  void SetUp() override {
    fs::remove_all(cDrive + "/TRIBBS");
    fs::create_directories(cDrive + "/TRIBBS/NODE1");
    std::strcpy(sharedFiles.mainDir, "C:\\TRIBBS");
    std::strcpy(sharedFiles.nodeDir, "C:\\TRIBBS\\NODE1");
    sharedFiles.retryCount = 60;
    detectShare();
    ASSERT_EQ(sharedFiles.shareLoaded, 1);
    ASSERT_EQ(dataFiles.sysdat1.createDefaults(), 0);
  }
};

pid_t spawn(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// The child's exit code; a child still running after 30 s is killed (-2).
int finish(pid_t pid) {
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= 30'000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    usleep(10'000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint16_t nodeCountNow() {
  dataFiles.sysdat1.open();
  dataFiles.sysdat1.read(1);
  dataFiles.sysdat1.close();
  return dataFiles.sysdat1.data.nodeCount;
}

TEST_F(LocksTest, ReadModifyWritesNeverLoseAnUpdate) {
  constexpr int kRounds = 200;
  sharedFiles.retryWaitMs = 1;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto bump = [&] {
    close(go[1]);
    char c;
    [[maybe_unused]] auto r = read(go[0], &c, 1);  // both start together
    for (int i = 0; i < kRounds; ++i) {
      if (!dataFiles.sysdat1.open()) return 1;
      sharedFiles.keepLock = 1;
      if (!dataFiles.sysdat1.read(1)) return 2;
      ++dataFiles.sysdat1.data.nodeCount;
      usleep(100);  // the other node reads meanwhile, unless the lock stops it
      if (!dataFiles.sysdat1.write(1)) return 3;
      dataFiles.sysdat1.close();
    }
    return 0;
  };
  pid_t a = spawn(bump), b = spawn(bump);
  close(go[0]);
  close(go[1]);
  EXPECT_EQ(finish(a), 0);
  EXPECT_EQ(finish(b), 0);
  EXPECT_EQ(nodeCountNow(), 2 * kRounds);
  sharedFiles.retryWaitMs = 20;
}

TEST_F(LocksTest, ALockedReadWaitsForTheOtherNodeAndGivesUpAfterItsTries) {
  int toHolder[2], fromHolder[2];
  ASSERT_EQ(pipe(toHolder), 0);
  ASSERT_EQ(pipe(fromHolder), 0);
  pid_t holder = spawn([&] {
    close(toHolder[1]);
    char c;
    while (read(toHolder[0], &c, 1) == 1) {
      if (c == 'L') {
        dataFiles.sysdat1.open();
        sharedFiles.keepLock = 1;
        dataFiles.sysdat1.read(1);  // keeps record 1 locked
      } else {
        dataFiles.sysdat1.close();
      }
      [[maybe_unused]] auto n = write(fromHolder[1], "k", 1);
    }
    return 0;
  });
  // Only the holder keeps these ends, so its end is an end of file here.
  close(toHolder[0]);
  close(fromHolder[1]);
  auto tell = [&](char c) {
    ASSERT_EQ(write(toHolder[1], &c, 1), 1);
    ASSERT_EQ(read(fromHolder[0], &c, 1), 1);
  };
  tell('L');
  sharedFiles.retryCount = 5;
  DOSFILE* f = openShared("C:\\TRIBBS\\SYSDAT1.DAT", "rb", SH_DENYNO);
  ASSERT_NE(f, nullptr);
  SYSDAT1DATA record;
  EXPECT_EQ(lockedRead(&record, sizeof record, 1, f), 0);
  EXPECT_EQ(dosFtell(f), 0) << "nothing was read";

  sharedFiles.retryCount = 200;  // four seconds of tries
  pid_t releaser = spawn([&] {
    usleep(200 * 1000);
    char c = 'U';
    return write(toHolder[1], &c, 1) == 1 ? 0 : 1;
  });
  EXPECT_EQ(lockedRead(&record, sizeof record, 1, f), 1);
  EXPECT_STREQ(record.sysBbsName, "Unnamed BBS");
  EXPECT_EQ(finish(releaser), 0);
  dosFclose(f);
  close(toHolder[1]);
  EXPECT_EQ(finish(holder), 0);
}

// A lookup reads its probe run in blocks, each under one lock: another
// node's lock on any slot of the block holds the lookup back until it goes,
// and the lookup then finds what it would have found.
TEST_F(LocksTest, ALookupWaitsForALockInsideItsBlock) {
  fs::create_directories(cDrive + "/TRIBBS/MWORK");
  std::string index(200 * sizeof(USERSINDEX), '\0');
  const std::string name = "\x01";
  int32_t home = userNameHash(name.c_str()) + 1;  // slot 2, near the start of a short file
  std::memcpy(&index[size_t(home - 1) * sizeof(USERSINDEX)], name.data(), name.size());
  index[size_t(home - 1) * sizeof(USERSINDEX) + 61] = 7;
  sim::writeFile(cDrive + "/TRIBBS/MWORK/USERS.IDX", index);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The holder locks slot 40, beyond the end of the name's run but inside
  // the first block, for 300 ms.
  pid_t holder = spawn([&] {
    close(ready[0]);
    DOSFILE* f = openShared("C:\\TRIBBS\\MWORK\\USERS.IDX", "r+b", SH_DENYNO);
    if (!f || dosLock(dosFileno(f), 39 * sizeof(USERSINDEX), sizeof(USERSINDEX)) != DOS_OK) return 1;
    [[maybe_unused]] auto n = write(ready[1], "L", 1);
    usleep(300 * 1000);
    return dosUnlock(dosFileno(f), 39 * sizeof(USERSINDEX), sizeof(USERSINDEX)) == DOS_OK ? 0 : 2;
  });
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_TRUE(dataFiles.usersIdx.open(0));
  sharedFiles.retryCount = 1;
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(name.c_str()), 0) << "the block's lock is refused";
  sharedFiles.retryCount = 200;  // four seconds of tries
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(name.c_str()), home);
  EXPECT_EQ(int32_t(dataFiles.usersIdx.data.indexUserNumber), 7);
  EXPECT_EQ(finish(holder), 0);
  dataFiles.usersIdx.close();
  close(ready[0]);
}

TEST_F(LocksTest, EightNodesSetUpAtOnceGetEightNumbers) {
  std::vector<pid_t> nodes;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  for (int n = 1; n <= 8; ++n) {
    std::string dir = "C:\\TRIBBS\\NEW" + std::to_string(n);
    fs::create_directories(cDrive + "/TRIBBS/NEW" + std::to_string(n));
    nodes.push_back(spawn([&, dir] {
      close(go[1]);
      char c;
      [[maybe_unused]] auto r = read(go[0], &c, 1);  // all start together
      std::strcpy(sharedFiles.nodeDir, dir.c_str());
      return dataFiles.nodeDat.createDefaults() == 0 ? 0 : 1;
    }));
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : nodes) EXPECT_EQ(finish(pid), 0);
  std::set<uint16_t> numbers;
  for (int n = 1; n <= 8; ++n) {
    std::strcpy(sharedFiles.nodeDir, ("C:\\TRIBBS\\NEW" + std::to_string(n)).c_str());
    ASSERT_TRUE(dataFiles.nodeDat.open());
    dataFiles.nodeDat.checkCount(1);
    dataFiles.nodeDat.read(1);
    dataFiles.nodeDat.close();
    numbers.insert(dataFiles.nodeDat.data.nodeId);
  }
  EXPECT_EQ(numbers, (std::set<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(nodeCountNow(), 8);
}

}  // namespace
