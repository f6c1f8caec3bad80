// Component figures: comSendChar of a 64 KB screen through the port layer,
// the UART or FOSSIL model and the host endpoint to a socket pair (no
// emulator, no carrier test per byte): bytes per second and socket writes
// per 1000 bytes. The whole program's figures are door_program_bench.py's.
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm.h"
#include "door/session.h"
#include "host/host.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/runtime.h"

SESSIONDATA session;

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

int callerFd = -1;

void boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  callerFd = fds[1];
  pc::setClock(host::makeRealClock());
  pc::setLine(1, host::makeLine("fd:" + std::to_string(fds[0])));
  pc::options().fossil = true;
  pc::boot();
  pc::bootUart();
  pc::bootFossil();
  session.baudRate = 38400;
  session.comPort = 1;
  std::thread([] {
    std::vector<char> buffer(1 << 20);
    while (read(callerFd, buffer.data(), buffer.size()) > 0) {
    }
  }).detach();
}

// A 64 KB ANSI screen's worth of the door's output.
std::string ansiFile() {
  std::string s;
  while (s.size() < 64 * 1024) s += "\x1b[0;1;33;40mRoreraz \x1b[0;37;44m Paging \xcd\xcd\xcd\xcd\r\n";
  s.resize(64 * 1024);
  return s;
}

void sendThrough(benchmark::State& state, int16_t fossil) {
  boot();
  session.useFossil = fossil;
  comOpen(1);
  comSetLine(38400, 8, 0, 1);
  std::string file = ansiFile();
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

BENCHMARK(BM_UartToSocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FossilToSocket)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
