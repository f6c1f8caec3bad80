// putChar throughput of the ANSI emulator and of libvterm on the same mixed
// stream (text, colour strings, cursor positions, line feeds that scroll),
// in bytes per second; the last line prints the ratio.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "pc/devices.h"
#include "screen/emulator.h"
#include "screen/screen.h"
#include "tests/support/sim.h"
#include "tests/unit/screen_ansi_corpus.h"

namespace {

// Upper-half bytes from A0h on: libvterm without UTF-8 takes them as single
// glyphs too, so both read exactly the same bytes.
const std::string& stream() {
  static const std::string s = corpus::Generator(7, 0xA0).make(1 << 20);
  return s;
}

void machine() {
  static bool booted = [] {
    sim::bootMachine();
    pc::bootVideo();
    scrInit();
    return true;
  }();
  (void)booted;
}

double oursSeconds = 0, vtermSeconds = 0;

void BM_AnsiPutChar(benchmark::State& state) {
  machine();
  TDANSIEMULATORCLASS emulator;
  const std::string& s = stream();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (unsigned char c : s) emulator.putChar(int16_t(c));
  oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_AnsiPutChar)->Unit(benchmark::kMillisecond);

void BM_LibvtermInput(benchmark::State& state) {
  VTerm* vt = vterm_new(23, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const std::string& s = stream();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) vterm_input_write(vt, s.data(), s.size());
  vtermSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                 double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
  vterm_free(vt);
}
BENCHMARK(BM_LibvtermInput)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (oursSeconds > 0 && vtermSeconds > 0) {
    double mb = double(stream().size()) / 1e6;
    std::printf("putChar %.1f MB/s, libvterm %.1f MB/s, ratio %.2f\n", mb / oursSeconds, mb / vtermSeconds,
                vtermSeconds / oursSeconds);
  }
}
