// findUserNumber on a full-size name index holding 10,000 names, warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "tests/support/sim.h"

namespace {

constexpr int kNames = 10000;

std::string nameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "CALLER NUMBER %05d", i);
  return name;
}

void setUpIndex() {
  static bool done = false;
  if (done) return;
  done = true;
  sim::Machine m = sim::bootMachine();
  std::filesystem::path mwork = std::filesystem::path(m.cDrive) / "MWORK";
  std::filesystem::create_directories(mwork);
  std::ofstream(mwork / "USERS.IDX", std::ios::binary) << std::string(size_t(kIndexSlots) * sizeof(USERSINDEX), '\0');
  std::ofstream(mwork / "ALIAS.IDX", std::ios::binary) << std::string(size_t(kIndexSlots) * sizeof(USERSINDEX), '\0');
  std::strcpy(mainDir, "C:\\");
  usersIdx.open(0);
  aliasIdx.open(1);
  for (int i = 0; i < kNames; ++i) usersIdx.addIndexEntry(nameOf(i).c_str(), uint16_t(i + 1));
}

// Range 0: no SHARE, no locks; 1: SHARE loaded, every slot read locked.
void BM_FindUserNumber(benchmark::State& state) {
  setUpIndex();
  shareLoaded = int16_t(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) names.push_back(nameOf(i));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(findUserNumber(names[next].c_str()));
    next = (next + 7919) % names.size();
  }
  state.SetItemsProcessed(state.iterations());
  shareLoaded = 0;
}
BENCHMARK(BM_FindUserNumber)->Arg(0)->Arg(1);

// A name in neither index probes both to their first free slot.
void BM_FindMissingName(benchmark::State& state) {
  setUpIndex();
  int i = 0;
  for (auto _ : state) {
    std::string name = "NOT A CALLER " + std::to_string(i++ % kNames);
    benchmark::DoNotOptimize(findUserNumber(name.c_str()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindMissingName);

}  // namespace

BENCHMARK_MAIN();
