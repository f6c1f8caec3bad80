// Component figures: comSendChar of a 64 KB screen through the port layer,
// the UART or FOSSIL model and the host endpoint to a socket pair (no
// emulator, no carrier test per byte): bytes per second and socket writes
// per 1000 bytes. The whole program's figures are door_program_bench.py's.
#include <dlfcn.h>
#include <sys/socket.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "comm/comm.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/bench/output_fixture.h"

namespace {

std::atomic<long> sends{0};

}  // namespace

// Counts the endpoint's socket writes.
extern "C" ssize_t send(int fd, const void* data, size_t length, int flags) {
  using Send = ssize_t (*)(int, const void*, size_t, int);
  static Send real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
  sends.fetch_add(1, std::memory_order_relaxed);
  return real(fd, data, length, flags);
}

namespace {

void boot() {
  bench::bootWithSocketCaller();
  comSettings.baudRate = 38400;
  comSettings.comPort = 1;
}

void sendThrough(benchmark::State& state, int16_t fossil) {
  boot();
  comSettings.useFossil = fossil;
  comOpen(1);
  comSetLine(38400, 8, 0, 1);
  std::string file = bench::ansiScreen();
  long before = sends.load();
  for (auto _ : state) {
    for (char c : file) comSendChar(uint8_t(c));
    delay(0);  // the wait before the next key flushes the line
  }
  long bytes = long(state.iterations()) * long(file.size());
  state.SetBytesProcessed(bytes);
  state.counters["sends_per_1000_bytes"] = double(sends.load() - before) * 1000.0 / double(bytes);
  state.SetLabel("component: comSendChar loop");
  comClose();
}

void BM_UartToSocket(benchmark::State& state) { sendThrough(state, 0); }
void BM_FossilToSocket(benchmark::State& state) { sendThrough(state, 1); }

}  // namespace

BENCHMARK(BM_UartToSocket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FossilToSocket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
