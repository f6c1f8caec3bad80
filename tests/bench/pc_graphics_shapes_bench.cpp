// Lines and curves on the full 640 x 350 screen: thin and thick lines in each
// style, as RIP sunbursts draw them, and the outlines and fills of circles,
// arcs and pie slices.
#include <benchmark/benchmark.h>

#include "pc/graphics_canvas.h"

namespace {

// Lines of every slope through the screen, 100 to 700 pixels long.
void BM_StyledLines(benchmark::State& state) {
  pc::Canvas c(640, 350);
  c.setLineStyle(int(state.range(0)), 0x1C3F, int(state.range(1)));
  int64_t pixels = 0;
  int i = 0;
  for (auto _ : state) {
    int x0 = (i * 37) % 640, y0 = (i * 11) % 350, x1 = 639 - (i * 53) % 640, y1 = 349 - (i * 29) % 350;
    c.line(x0, y0, x1, y1);
    pixels += std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    ++i;
  }
  state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StyledLines)
    ->ArgNames({"style", "thickness"})
    ->Args({SOLID_LINE, NORM_WIDTH})
    ->Args({DOTTED_LINE, NORM_WIDTH})
    ->Args({USERBIT_LINE, NORM_WIDTH})
    ->Args({SOLID_LINE, THICK_WIDTH})
    ->Args({DASHED_LINE, THICK_WIDTH});

void BM_Curves(benchmark::State& state) {
  pc::Canvas c(640, 350);
  c.setLineStyle(SOLID_LINE, 0, int(state.range(1)));
  int i = 0;
  for (auto _ : state) {
    int r = 10 + i % 150;
    switch (state.range(0)) {
      case 0: c.circle(320, 175, r); break;
      case 1: c.arc(320, 175, i % 360, (i * 7) % 360, r); break;
      case 2: c.pieSlice(320, 175, i % 360, (i * 7) % 360, r); break;
      case 3: c.fillEllipse(320, 175, r, r / 2); break;
    }
    ++i;
  }
  state.counters["shapes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Curves)
    ->ArgNames({"shape", "thickness"})
    ->Args({0, NORM_WIDTH})
    ->Args({1, NORM_WIDTH})
    ->Args({2, NORM_WIDTH})
    ->Args({3, NORM_WIDTH})
    ->Args({0, THICK_WIDTH})
    ->Args({2, THICK_WIDTH});

}  // namespace

BENCHMARK_MAIN();
