// The graphics library on the full 640 x 350 screen: filled rectangles,
// lines, circles, flood fills and a full-screen clear.
#include <benchmark/benchmark.h>

#include "pc/graphics_canvas.h"
#include "pc/graphics_ega.h"

namespace {

// DoNotOptimize marks the pixels as used, so the compiler cannot drop the clears as work without a
// result.
void BM_ClearScreen(benchmark::State& state) {
  pc::Canvas c(640, 350);
  for (auto _ : state) {
    c.clearViewport();
    benchmark::DoNotOptimize(c.pixels());
  }
  state.counters["clears/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearScreen);

void BM_FilledRectangles(benchmark::State& state) {
  pc::Canvas c(640, 350);
  c.setFillStyle(int(state.range(0)), 9);
  int i = 0;
  for (auto _ : state) {
    // x stays below 540 and y below 250, so the 100 x 100 bar ends by column 638 and row 348,
    // never clipped. At i = 15 it starts at (15, 95).
    int x = (i * 37) % 540, y = (i * 23) % 250;
    c.bar(x, y, x + 99, y + 99);
    ++i;
  }
  state.counters["bars/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilledRectangles)->Arg(SOLID_FILL)->Arg(HATCH_FILL);

void BM_Lines(benchmark::State& state) {
  pc::Canvas c(640, 350);
  c.setLineStyle(SOLID_LINE, 0, int(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    // Each line spans all 350 rows while its ends move at different rates, so slopes vary: i = 100
    // goes from column 60 to column 20.
    c.line((i * 7) % 640, 0, (i * 13) % 640, 349);
    ++i;
  }
  state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lines)->Arg(NORM_WIDTH)->Arg(THICK_WIDTH);

void BM_Circles(benchmark::State& state) {
  pc::Canvas c(640, 350);
  int i = 0;
  for (auto _ : state) {
    // Radii cycle from 20 to 169, less than the 175 rows above the centre.
    c.circle(320, 175, 20 + i % 150);
    ++i;
  }
  state.counters["circles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Circles);

void BM_FloodFillFullScreen(benchmark::State& state) {
  pc::Canvas c(640, 350);
  int i = 0;
  for (auto _ : state) {
    c.setFillStyle(SOLID_FILL, 1 + i % 2);  // a new colour each time, bounded by none
    // The fills alternate colours 1 and 2, so nothing drawn here has the border colour 15 and an
    // earlier fill cannot stop a later one.
    c.floodFill(320, 175, 15);
    ++i;
  }
  state.counters["fills/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloodFillFullScreen);

// A latched read and a write of planar video memory, as text cells and
// scrolling use them.
void BM_PlanarReadWrite(benchmark::State& state) {
  pc::Canvas c(640, 350);
  pc::EgaPlanes planes(c);
  planes.reset();
  // Index 5 must be selected first; the next write to 0x3CF then reaches the mode register.
  planes.out(0x3CE, 5);
  planes.out(0x3CF, uint8_t(state.range(0)));  // write mode
  uint32_t offset = 0;
  for (auto _ : state) {
    // The read loads the latches, which write mode 1 stores in place of 0x5A. Offsets wrap at
    // 28000, 80 bytes for each of 350 rows: 27999 writes to 639.
    planes.read(offset);
    planes.write((offset + 640) % 28000, 0x5A);
    offset = (offset + 1) % 28000;
  }
  state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlanarReadWrite)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
