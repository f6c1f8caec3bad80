// The RIP emulator's costs: the door's whole scene, its buttons alone, and
// plain text through the text window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pc/dosfile.h"
#include "rip/rip_emulator.h"
#include "tests/support/sim.h"

// The scene exactly as the door sends it.
#include "app/ripscrip_main_screen.cpp"

namespace {

RIPEMULATORCLASS& emulator() {
  static std::unique_ptr<RIPEMULATORCLASS> emu = [] {
    sim::Machine m = sim::bootMachine();
    std::filesystem::copy_file(
        std::filesystem::path(__FILE__).parent_path() / "../../examples/bbs/door/VUZURA.FNT",
        std::filesystem::path(m.cDrive) / "VUZURA.FNT");
    dosChdir("C:\\");
    auto e = std::make_unique<RIPEMULATORCLASS>();
    e->start();
    return e;
  }();
  return *emu;
}

void feed(RIPEMULATORCLASS& emu, const std::string& bytes) {
  emu.lineStart();
  for (char c : bytes) {
    emu.putChar(uint8_t(c));
    if (c == '\n') emu.lineStart();
  }
}

void BM_DoorScene(benchmark::State& state) {
  RIPEMULATORCLASS& emu = emulator();
  std::string scene = kRipScene;
  for (auto _ : state) feed(emu, scene);
}
BENCHMARK(BM_DoorScene)->Unit(benchmark::kMicrosecond);

// Only the scene's button styles and buttons, after a reset.
void BM_DoorButtons(benchmark::State& state) {
  RIPEMULATORCLASS& emu = emulator();
  std::string scene = kRipScene, buttons;
  for (size_t at = 0; (at = scene.find('|', at)) != std::string::npos; ++at) {
    size_t end = scene.find_first_of("|\r", at + 1);
    std::string cmd = scene.substr(at + 1, end - at - 1);
    if (cmd.rfind("1B", 0) == 0 || cmd.rfind("1U", 0) == 0) buttons += "!|" + cmd + "\r\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    feed(emu, "!|1K|*\r\n");
    state.ResumeTiming();
    feed(emu, buttons);
  }
}
BENCHMARK(BM_DoorButtons)->Unit(benchmark::kMicrosecond);

// Pages of lines of 78 characters from the top of the window: 40 lines fit
// in its 43 rows; of 80, every line after the 43rd scrolls the whole window.
void textWindowPage(benchmark::State& state, int lines) {
  RIPEMULATORCLASS& emu = emulator();
  feed(emu, "!|*\r\n");
  std::string line;
  for (int i = 0; i < 78; ++i) line += char('!' + 1 + i % 90);
  line += "\r\n";
  std::string page = "\x1b[H";
  for (int i = 0; i < lines; ++i) page += line;
  for (auto _ : state)
    for (char c : page) emu.putChar(uint8_t(c));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

void BM_TextWindowWithoutScrolling(benchmark::State& state) { textWindowPage(state, 40); }
BENCHMARK(BM_TextWindowWithoutScrolling);

void BM_TextWindowScrolling(benchmark::State& state) { textWindowPage(state, 80); }
BENCHMARK(BM_TextWindowScrolling);

}  // namespace

BENCHMARK_MAIN();
