// Component figures: the door's outChar of a 64 KB ANSI screen into the
// local emulator and, for a remote caller, through the port layer and the
// FOSSIL or UART model to a socket pair whose far end only reads. Bytes per
// second here; door_outchar_instructions_bench.sh runs one pass of each
// under callgrind for the machine instructions a byte costs, a figure the
// load of a shared machine does not move.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/emulator.h"
#include "screen/screen.h"
#include "tests/bench/output_fixture.h"

namespace {

void boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  bench::bootWithSocketCaller();
  scrInit();
  session.emulator = std::make_unique<TDANSIEMULATORCLASS>();
  session.ansi = 1;
  session.comPort = 1;
}

enum Path { local, fossil, uart };

void open(Path path) {
  session.baudRate = path == local ? 0 : 38400;
  session.useFossil = path == fossil;
  // As start-up hands the session's port to the port layer.
  comSettings = {session.comPort, session.irq, session.useFossil, session.baudRate};
  if (path == local) return;
  comOpen(1);
  comSetLine(38400, 8, 0, 1);
}

void show(const std::string& s) {
  for (char c : s) outChar(uint8_t(c));
  delay(0);  // the wait before the next key flushes the line
}

void outCharTo(benchmark::State& state, Path path) {
  boot();
  open(path);
  std::string s = bench::ansiScreen();
  for (auto _ : state) show(s);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
  if (path != local) comClose();
}

void BM_OutCharLocalOnly(benchmark::State& state) { outCharTo(state, local); }
void BM_OutCharFossilToSocket(benchmark::State& state) { outCharTo(state, fossil); }
void BM_OutCharUartToSocket(benchmark::State& state) { outCharTo(state, uart); }

}  // namespace

BENCHMARK(BM_OutCharLocalOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutCharFossilToSocket)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutCharUartToSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

// REZADI_OUTCHAR_ONCE=local|fossil|uart: 16 passes of the screen and
// nothing else, for an instruction count; =boot: the start alone.
int main(int argc, char** argv) {
  if (const char* once = std::getenv("REZADI_OUTCHAR_ONCE")) {
    boot();
    std::string s = bench::ansiScreen();
    if (std::strcmp(once, "boot") == 0) return 0;
    open(std::strcmp(once, "fossil") == 0 ? fossil : std::strcmp(once, "uart") == 0 ? uart : local);
    for (int i = 0; i < 16; ++i) show(s);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
