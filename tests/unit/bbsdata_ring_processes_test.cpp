// Several processes share one node's ring: four put while one takes, all
// through the record locks, on the machine's real clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bbsdata/bbs_data.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

constexpr int kWriters = 4;
constexpr int kBytesEach = 10000;
constexpr uint16_t kNode = 3;

// Writer w's k-th byte: the writer in the top two bits, k mod 64 below.
uint8_t byteOf(int writer, int k) { return uint8_t(writer << 6 | (k & 63)); }

// Each process opens WHOSON.DAT itself: locks belong to an open file, so
// a file opened before fork would be one owner for all.
bool openRing() {
  detectShare();
  return shareLoaded == 1 && whosonDat.open() != 0;
}

[[noreturn]] void writer(int w) {
  if (!openRing()) _exit(2);
  for (int k = 0; k < kBytesEach;) {
    if (whosonDat.ringPut(kNode, byteOf(w, k)))
      ++k;
    else
      delay(1);  // full: let the taker catch up
  }
  whosonDat.close();
  _exit(0);
}

// Writers still running when the test gives up are stopped, not left behind.
struct Writers {
  pid_t pid[kWriters] = {};
  ~Writers() {
    for (pid_t p : pid)
      if (p > 0 && waitpid(p, nullptr, WNOHANG) == 0) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
      }
  }
};

TEST(RingProcesses, EveryByteTakenOnceInEachWritersOrder) {
  std::string dir = sim::makeTempDir();
  std::filesystem::create_directories(std::filesystem::path(dir) / "MWORK");
  std::ofstream(std::filesystem::path(dir) / "MWORK" / "WHOSON.DAT", std::ios::binary)
      << std::string(kNode * 4096, '\0');
  pc::setClock(host::makeRealClock());
  pc::setDrive('C', dir);
  pc::boot();
  std::strcpy(mainDir, "C:\\");
  retryWaitMs = 1;

  Writers writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.pid[w] = fork();
    ASSERT_GE(writers.pid[w], 0);
    if (writers.pid[w] == 0) writer(w);
  }

  ASSERT_TRUE(openRing());
  std::array<int, kWriters> taken{};
  int total = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  while (total < kWriters * kBytesEach) {
    int16_t b = whosonDat.ringGet(kNode);
    if (b < 0) {
      ASSERT_LT(std::chrono::steady_clock::now() - lastProgress, std::chrono::seconds(60)) << "stalled at " << total;
      delay(1);
      continue;
    }
    int w = b >> 6;
    ASSERT_LT(taken[w], kBytesEach) << "writer " << w << " gave more than it put";
    ASSERT_EQ(b, byteOf(w, taken[w])) << "writer " << w << " byte " << taken[w];
    ++taken[w];
    ++total;
    lastProgress = std::chrono::steady_clock::now();
  }
  for (pid_t& pid : writers.pid) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pid = 0;
  }
  EXPECT_EQ(whosonDat.ringGet(kNode), -1);
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(taken[w], kBytesEach);
}

}  // namespace
