// Component figures: the door's outChar of a 64 KB ANSI screen into the
// local emulator and, for a remote caller, through the port layer and the
// FOSSIL or UART model to a socket pair whose far end only reads. Bytes per
// second here; door_outchar_instructions_bench.sh runs one pass of each
// under callgrind for the machine instructions a byte costs, a figure the
// load of a shared machine does not move.
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "screen/emulator.h"
#include "screen/screen.h"

namespace {

void boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  int caller = fds[1];
  pc::setClock(host::makeRealClock());
  pc::setLine(1, host::makeLine("fd:" + std::to_string(fds[0])));
  pc::boot();
  scrInit();
  session.emulator = std::make_unique<TDANSIEMULATORCLASS>();
  session.ansi = 1;
  session.comPort = 1;
  std::thread([caller] {
    std::vector<char> buffer(1 << 20);
    while (read(caller, buffer.data(), buffer.size()) > 0) {
    }
  }).detach();
}

std::string screen() {
  std::string s;
  while (s.size() < 64 * 1024) s += "\x1b[0;1;33;40mRoreraz \x1b[0;37;44m Paging \xcd\xcd\xcd\xcd \x1b[0;36;40mService\r\n";
  s.resize(64 * 1024);
  return s;
}

enum Path { local, fossil, uart };

void open(Path path) {
  session.baudRate = path == local ? 0 : 38400;
  session.useFossil = path == fossil;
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
  std::string s = screen();
  for (auto _ : state) show(s);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
  if (path != local) comClose();
}

void BM_OutCharLocalOnly(benchmark::State& state) { outCharTo(state, local); }
void BM_OutCharFossilToSocket(benchmark::State& state) { outCharTo(state, fossil); }
void BM_OutCharUartToSocket(benchmark::State& state) { outCharTo(state, uart); }

}  // namespace

BENCHMARK(BM_OutCharLocalOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutCharFossilToSocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutCharUartToSocket)->Unit(benchmark::kMillisecond);

// REZADI_OUTCHAR_ONCE=local|fossil|uart: 16 passes of the screen and
// nothing else, for an instruction count; =boot: the start alone.
int main(int argc, char** argv) {
  if (const char* once = std::getenv("REZADI_OUTCHAR_ONCE")) {
    boot();
    std::string s = screen();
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
