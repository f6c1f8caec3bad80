// The door's output to a socket caller through the port layer, the UART or
// FOSSIL model and the host endpoint: bytes per second, system calls per
// 1000 bytes, and the echo round trip of one key.
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm.h"
#include "host/host.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/runtime.h"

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
std::atomic<long> drained{0};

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
  comSettings.baudRate = 38400;
  comSettings.comPort = 1;
  std::thread([] {
    std::vector<char> buffer(1 << 20);
    for (;;) {
      ssize_t n = read(callerFd, buffer.data(), buffer.size());
      if (n <= 0) return;
      drained.fetch_add(n, std::memory_order_relaxed);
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
  comSettings.useFossil = fossil;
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
  comClose();
}

void BM_UartToSocket(benchmark::State& state) { sendThrough(state, 0); }
void BM_FossilToSocket(benchmark::State& state) { sendThrough(state, 1); }

// The caller sends a key; the door's key wait takes it and answers one
// byte, as the menu's echo does.
void BM_EchoRoundTrip(benchmark::State& state) {
  boot();
  comSettings.useFossil = 0;
  comOpen(1);
  comSetLine(38400, 8, 0, 1);
  std::atomic<bool> stop{false};
  std::thread door;
  // The machine is single-threaded: from here on only the door thread runs it.
  door = std::thread([&] {
    while (!stop.load()) {
      if (comCharReady()) comSendChar(uint8_t(comReadChar()));
      else pc::idle(20);
    }
  });
  long seen = drained.load();
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    char key = 'k';
    ::write(callerFd, &key, 1);
    while (drained.load(std::memory_order_acquire) == seen) {
    }
    seen = drained.load();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  stop = true;
  char key = 'q';
  ::write(callerFd, &key, 1);
  door.join();
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  comClose();
}

}  // namespace

BENCHMARK(BM_UartToSocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FossilToSocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();
BENCHMARK_MAIN();
