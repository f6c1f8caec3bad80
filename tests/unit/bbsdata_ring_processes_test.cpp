// Several processes share one node's ring: writers put while takers take,
// all through the record locks.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/runtime.h"
#include "tests/unit/bbsdata_processes.h"

namespace {

using bbsdata_processes::Children;

constexpr uint16_t kNode = 3;

class RingProcesses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir = bbsdata_processes::bootOnRealClock(); }
  void SetUp() override {
    std::ofstream(dir / "MWORK" / "WHOSON.DAT", std::ios::binary | std::ios::trunc)
        << std::string(kNode * 4096, '\0');
  }
  static bool openRing() { return bbsdata_processes::shareDetected() && dataFiles.whosonDat.open() != 0; }
  // Puts count bytes made by byteOf(k), waiting while the ring is full.
  template <typename ByteOf>
  static int putAll(int count, ByteOf byteOf) {
    if (!openRing()) return 2;
    for (int k = 0; k < count;) {
      if (dataFiles.whosonDat.ringPut(kNode, byteOf(k)))
        ++k;
      else
        delay(1);
    }
    return 0;
  }
  static inline std::filesystem::path dir;
};

// Four writers and one taker: every byte taken exactly once, in each
// writer's order. Writer w's k-th byte holds w in the top two bits and k
// mod 64 below.
TEST_F(RingProcesses, EveryByteTakenOnceInEachWritersOrder) {
  constexpr int kWriters = 4, kBytesEach = 10000;
  auto byteOf = [](int w, int k) { return uint8_t(w << 6 | (k & 63)); };
  Children writers;
  for (int w = 0; w < kWriters; ++w)
    ASSERT_TRUE(writers.start([&] { return putAll(kBytesEach, [&](int k) { return byteOf(w, k); }); }));

  ASSERT_TRUE(openRing());
  std::array<int, kWriters> taken{};
  auto lastProgress = std::chrono::steady_clock::now();
  for (int total = 0; total < kWriters * kBytesEach;) {
    int16_t b = dataFiles.whosonDat.ringGet(kNode);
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
  EXPECT_TRUE(writers.waitAll());
  EXPECT_EQ(dataFiles.whosonDat.ringGet(kNode), -1);
  dataFiles.whosonDat.close();
}

// Three takers race for the bytes of two writers, so one often finds the
// ring emptied between its test for data and its locked read. Every byte
// is still taken exactly once: each taker reports what it took through a
// pipe, and each writer's bytes, counted by value, add up to what it put.
TEST_F(RingProcesses, RacingTakersTakeEachByteOnce) {
  constexpr int kWriters = 2, kTakers = 3, kBytesEach = 5000;
  auto byteOf = [](int w, int k) { return uint8_t(w << 7 | (k & 127)); };
  const std::filesystem::path done = dir / "WRITERS.DONE";
  std::filesystem::remove(done);

  int pipes[kTakers][2];
  Children takers;
  for (int t = 0; t < kTakers; ++t) {
    ASSERT_EQ(pipe(pipes[t]), 0);
    ASSERT_TRUE(takers.start([&] {
      close(pipes[t][0]);
      if (!openRing()) return 2;
      // Until the writers are done and the ring is then found empty.
      for (bool last = false;;) {
        int16_t b = dataFiles.whosonDat.ringGet(kNode);
        if (b >= 0) {
          uint8_t byte = uint8_t(b);
          if (write(pipes[t][1], &byte, 1) != 1) return 3;
        } else if (last) {
          return 0;
        } else {
          last = std::filesystem::exists(done);
          delay(1);
        }
      }
    }));
    close(pipes[t][1]);
  }
  Children writers;
  for (int w = 0; w < kWriters; ++w)
    ASSERT_TRUE(writers.start([&] { return putAll(kBytesEach, [&](int k) { return byteOf(w, k); }); }));
  ASSERT_TRUE(writers.waitAll());
  std::ofstream(done) << "done";
  ASSERT_TRUE(takers.waitAll());

  std::array<int, 256> counts{};
  for (auto& p : pipes) {
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(p[0], buffer, sizeof buffer)) > 0;)
      for (ssize_t i = 0; i < n; ++i) ++counts[buffer[i]];
    close(p[0]);
  }
  for (int w = 0; w < kWriters; ++w)
    for (int r = 0; r < 128; ++r) {
      int expected = kBytesEach / 128 + (r < kBytesEach % 128 ? 1 : 0);
      EXPECT_EQ(counts[size_t(byteOf(w, r))], expected) << "writer " << w << " value " << r;
    }
  ASSERT_TRUE(openRing());
  EXPECT_EQ(dataFiles.whosonDat.ringGet(kNode), -1);
  dataFiles.whosonDat.close();
}

}  // namespace
