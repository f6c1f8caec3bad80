// USERS.IDX lookups as it fills: one name looked up, found or missing, in a
// full-size index holding 1,000 to 60,000 names, SHARE loaded so every read
// takes its lock, the file warm in the page cache. Sequential names
// ("CALLER NUMBER 00001", ...) crowd into long probe runs; random names
// spread out. slots_walked is the mean length of the probe runs looked at,
// home slot to the name or to the free slot that ends the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "tests/support/sim.h"

namespace {

constexpr size_t kSlot = sizeof(USERSINDEX);
constexpr int kLookups = 1000;  // names each benchmark cycles through

std::filesystem::path mwork() {
  static std::filesystem::path dir = [] {
    sim::Machine m = sim::bootMachine();
    std::filesystem::path p = std::filesystem::path(m.cDrive) / "MWORK";
    std::filesystem::create_directories(p);
    std::strcpy(sharedFiles.mainDir, "C:\\");
    detectShare();
    return p;
  }();
  return dir;
}

std::string sequentialName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "CALLER NUMBER %05d", i);
  return name;
}

// Names of 6 to 14 letters, the same ones every run.
std::vector<std::string> randomNames(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::set<std::string> seen;
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string name(6 + random() % 9, ' ');
    for (char& c : name) c = char('A' + random() % 26);
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

struct Index {
  std::string bytes;                          // the file
  std::vector<std::string> found, missing;    // names to look up
  double foundWalk = 0, missingWalk = 0;      // mean probe run lengths
};

// Where linear probing puts each name, in the file's own layout.
Index build(const std::vector<std::string>& names, std::vector<std::string> missing) {
  Index index;
  index.bytes.assign(size_t(kIndexSlots) * kSlot, '\0');
  std::vector<bool> used(size_t(kIndexSlots) + 1);
  std::map<std::string, int32_t> slotOf;
  for (size_t i = 0; i < names.size(); ++i) {
    int32_t slot = userNameHash(names[i].c_str()) + 1;
    while (used[size_t(slot)]) slot = slot == kIndexSlots ? 1 : slot + 1;
    used[size_t(slot)] = true;
    slotOf[names[i]] = slot;
    index.bytes.replace(size_t(slot - 1) * kSlot, names[i].size(), names[i]);
    index.bytes[size_t(slot - 1) * kSlot + 61] = char((i + 1) & 0xFF);
    index.bytes[size_t(slot - 1) * kSlot + 62] = char(((i + 1) >> 8) & 0xFF);
  }
  auto walk = [&](const std::string& name, int32_t to) {
    int32_t slot = userNameHash(name.c_str()) + 1, length = 1;
    for (; slot != to && used[size_t(slot)]; slot = slot == kIndexSlots ? 1 : slot + 1) ++length;
    return length;
  };
  for (size_t i = 0; i < size_t(kLookups); ++i) {
    index.found.push_back(names[(i * 7919) % names.size()]);
    index.foundWalk += walk(index.found.back(), slotOf[index.found.back()]);
    index.missingWalk += walk(missing[i], -1);
  }
  index.foundWalk /= kLookups;
  index.missingWalk /= kLookups;
  index.missing = std::move(missing);
  return index;
}

const Index& indexOf(bool sequential, int names) {
  static std::map<std::pair<bool, int>, Index> built;
  auto key = std::make_pair(sequential, names);
  auto it = built.find(key);
  if (it != built.end()) return it->second;
  std::vector<std::string> in, out;
  if (sequential) {
    for (int i = 0; i < names; ++i) in.push_back(sequentialName(i));
    for (int i = 0; i < kLookups; ++i) out.push_back(sequentialName(names + i));  // the next callers
  } else {
    std::vector<std::string> all = randomNames(size_t(names + kLookups), 20261224);
    in.assign(all.begin(), all.begin() + names);
    out.assign(all.begin() + names, all.end());
  }
  return built.emplace(key, build(in, std::move(out))).first->second;
}

void lookUp(benchmark::State& state, bool sequential, bool found) {
  const Index& index = indexOf(sequential, int(state.range(0)));
  std::ofstream(mwork() / "USERS.IDX", std::ios::binary | std::ios::trunc) << index.bytes;
  dataFiles.usersIdx.open(0);
  const std::vector<std::string>& names = found ? index.found : index.missing;
  size_t next = 0;
  for (auto _ : state) {
    int32_t slot = dataFiles.usersIdx.findIndexSlot(names[next].c_str());
    if ((slot != 0) != found) state.SkipWithError("a lookup gave the wrong answer");
    benchmark::DoNotOptimize(slot);
    next = (next + 1) % names.size();
  }
  dataFiles.usersIdx.close();
  state.SetItemsProcessed(state.iterations());
  state.counters["slots_walked"] = found ? index.foundWalk : index.missingWalk;
}

void registerAll() {
  for (bool sequential : {true, false})
    for (bool found : {true, false}) {
      std::string name = std::string("BM_IndexLookup/") + (found ? "found" : "missing") + "/" +
                         (sequential ? "sequential_names" : "random_names");
      benchmark::RegisterBenchmark(name.c_str(), lookUp, sequential, found)
          ->ArgName("in_index")
          ->Arg(1000)
          ->Arg(20000)
          ->Arg(40000)
          ->Arg(60000)
          ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
