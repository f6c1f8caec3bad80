// Message counts changed by several processes at once: each change is one
// locked read-modify-write, so none is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bbsdata/bbs_data.h"
#include "host/host.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace {

constexpr int kProcesses = 4;
constexpr int kChangesEach = 500;

bool openCounts() {
  detectShare();
  return shareLoaded == 1 && usersIdx.open(0) != 0 && usersSpm.open() != 0;
}

struct Children {
  pid_t pid[kProcesses] = {};
  ~Children() {
    for (pid_t p : pid)
      if (p > 0 && waitpid(p, nullptr, WNOHANG) == 0) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
      }
  }
};

TEST(CountProcesses, NoChangeIsLost) {
  std::string dir = sim::makeTempDir();
  std::filesystem::path mwork = std::filesystem::path(dir) / "MWORK";
  std::filesystem::create_directories(mwork);
  // MARY is user 2 of 2; one conference, so her USERS.SPM record is 2.
  std::string index(size_t(kIndexSlots) * sizeof(USERSINDEX), '\0');
  size_t slot = size_t(userNameHash("MARY"));
  index.replace(slot * sizeof(USERSINDEX), 4, "MARY");
  index[slot * sizeof(USERSINDEX) + 61] = 2;
  std::ofstream(mwork / "USERS.IDX", std::ios::binary) << index;
  std::ofstream(mwork / "USERS.SPM", std::ios::binary) << std::string(2 * sizeof(USERSSUPMESSAGES), '\0');
  pc::setClock(host::makeRealClock());
  pc::setDrive('C', dir);
  pc::boot();
  std::strcpy(mainDir, "C:\\");
  confCount = 1;
  retryWaitMs = 1;

  Children children;
  for (int i = 0; i < kProcesses; ++i) {
    children.pid[i] = fork();
    ASSERT_GE(children.pid[i], 0);
    if (children.pid[i] == 0) {
      if (!openCounts()) _exit(2);
      for (int k = 0; k < kChangesEach; ++k) adjustMessageCount("Mary", 1, 1);
      _exit(0);
    }
  }
  for (pid_t& pid : children.pid) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pid = 0;
  }
  ASSERT_TRUE(openCounts());
  ASSERT_NE(usersSpm.read(2), 0);
  EXPECT_EQ(int(usersSpm.data.messageCount), kProcesses * kChangesEach);
}

}  // namespace
