// Locked reads of one 4096-byte NODE.DAT record: alone, and with three other
// processes reading the same record under the same lock; an unlocked pread
// of the record for scale.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "host/host.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace {

std::string cDrive;

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  cDrive = sim::makeTempDir();
  std::filesystem::create_directories(cDrive + "/NODE1");
  std::ofstream(cDrive + "/NODE1/NODE.DAT", std::ios::binary) << std::string(4096, 'n');
  pc::setDrive('C', cDrive);
  pc::setClock(host::makeRealClock());
  pc::boot();
  std::strcpy(sharedFiles.nodeDir, "C:\\NODE1");
  detectShare();
}

void BM_Pread(benchmark::State& state) {
  setUp();
  int fd = ::open((cDrive + "/NODE1/NODE.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  char record[4096];
  for (auto _ : state) benchmark::DoNotOptimize(::pread(fd, record, sizeof record, 0));
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}

// Other nodes reading the record in a loop, each with its own open file.
std::vector<pid_t> startReaders(int count) {
  std::vector<pid_t> readers;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      dataFiles.nodeDat.close();
      dataFiles.nodeDat.open();
      for (;;) dataFiles.nodeDat.read(1);
    }
    readers.push_back(pid);
  }
  return readers;
}

void BM_LockedRead(benchmark::State& state) {
  setUp();
  int others = int(state.range(0));
  sharedFiles.retryWaitMs = uint16_t(state.range(1));
  auto readers = startReaders(others);
  dataFiles.nodeDat.open();
  int64_t failed = 0;
  for (auto _ : state)
    if (!dataFiles.nodeDat.read(1)) ++failed;
  dataFiles.nodeDat.close();
  for (pid_t pid : readers) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  sharedFiles.retryWaitMs = 1000;
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = double(failed);
}

}  // namespace

BENCHMARK(BM_Pread);
// (other processes, wait after a refused lock in ms): the door's own one
// second, and a short wait for comparison.
BENCHMARK(BM_LockedRead)->Args({0, 1000})->Args({3, 1000})->Args({3, 1})->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
