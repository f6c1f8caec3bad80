// putChar throughput of the ANSI emulator and of libvterm on the same mixed
// stream (text, colour strings, cursor positions, line feeds that scroll),
// in bytes per second; the last line prints the ratio.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <chrono>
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

class Libvterm {
 public:
  Libvterm() : vt_(vterm_new(23, 80)) {
    vterm_set_utf8(vt_, 0);
    vterm_screen_reset(vterm_obtain_screen(vt_), 1);
  }
  ~Libvterm() { vterm_free(vt_); }
  void write(const std::string& s) { vterm_input_write(vt_, s.data(), s.size()); }

 private:
  VTerm* vt_;
};

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Both on the same stream in every iteration, so they share the machine's
// state of the moment; the counters carry each one's rate and the ratio.
void BM_AnsiVersusLibvterm(benchmark::State& state) {
  machine();
  TDANSIEMULATORCLASS emulator;
  Libvterm reference;
  const std::string& s = stream();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (unsigned char c : s) emulator.putChar(int16_t(c));
    auto t1 = std::chrono::steady_clock::now();
    reference.write(s);
    auto t2 = std::chrono::steady_clock::now();
    ours += seconds(t0, t1);
    theirs += seconds(t1, t2);
  }
  double mb = double(s.size()) * double(state.iterations()) / 1e6;
  state.counters["putChar_MB/s"] = mb / ours;
  state.counters["libvterm_MB/s"] = mb / theirs;
  state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_AnsiVersusLibvterm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
