// The audio sink's playback: tones keep their lengths although each is
// announced only when it starts, and a sweep runs without a click.
#include <gtest/gtest.h>

#include <vector>

#include "host/speakers.h"

namespace {

constexpr unsigned kRate = 48000;

std::vector<int16_t> pull(host::ToneSchedule& s, size_t samples, size_t buffer = 512) {
  std::vector<int16_t> out;
  std::vector<int16_t> b(buffer);
  while (out.size() < samples) {
    s.fill(b.data(), b.size());
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Lengths of the runs of equal sign: half cycles, and silence as zero runs.
std::vector<size_t> halfCycles(const std::vector<int16_t>& v, size_t from, size_t to) {
  std::vector<size_t> runs;
  size_t start = from;
  for (size_t i = from + 1; i < to; ++i)
    if ((v[i] > 0) != (v[i - 1] > 0) || (v[i] == 0) != (v[i - 1] == 0)) {
      runs.push_back(i - start);
      start = i;
    }
  return runs;
}

TEST(SpeakerSchedule, TonesAnnouncedAsTheyStartPlayWholeAndInOrder) {
  host::ToneSchedule s(kRate, 40, 1000);
  // The machine announces 500 Hz; the audio thread asks for sound in buffers
  // while the next changes arrive 50 ms apart, as the sweep does in real time.
  std::vector<int16_t> out;
  std::vector<int16_t> b(480);  // 10 ms
  uint64_t t = 10'000;
  const unsigned steps[] = {500, 550, 600, 0};
  for (unsigned hz : steps) {
    s.push(t, hz);
    for (int i = 0; i < 5; ++i) {
      s.fill(b.data(), b.size());
      out.insert(out.end(), b.begin(), b.end());
    }
    t += 50;
  }
  std::vector<int16_t> tail = pull(s, 4800);
  out.insert(out.end(), tail.begin(), tail.end());

  // 40 ms of lead-in silence, then 50 ms at each tone, then silence.
  size_t lead = 40 * kRate / 1000, step = 50 * kRate / 1000;
  for (size_t i = 0; i < lead; ++i) ASSERT_EQ(out[i], 0) << i;
  for (int k = 0; k < 3; ++k) {
    size_t from = lead + size_t(k) * step;
    for (size_t i = from; i < from + step; ++i) ASSERT_NE(out[i], 0) << "tone " << k << " sample " << i;
    std::vector<size_t> runs = halfCycles(out, from + 100, from + step - 100);
    double half = double(kRate) / (2.0 * steps[k]);
    for (size_t r = 1; r + 1 < runs.size(); ++r) EXPECT_NEAR(double(runs[r]), half, 1.0) << "tone " << k;
  }
  for (size_t i = lead + 3 * step; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(SpeakerSchedule, AChangeOfFrequencyNeverCutsAHalfCycleShort) {
  host::ToneSchedule s(kRate, 40, 1000);
  s.push(0, 1000);
  s.push(50, 950);
  s.push(100, 1000);
  s.push(150, 0);
  std::vector<int16_t> out = pull(s, 12'000, 333);
  std::vector<size_t> runs = halfCycles(out, 40 * kRate / 1000 + 1, (40 + 149) * kRate / 1000);
  // A click would be a run much shorter than either half cycle (24 or 25 samples).
  for (size_t r = 1; r + 1 < runs.size(); ++r) EXPECT_GE(runs[r], 23u) << "run " << r;
}

TEST(SpeakerSchedule, AfterSilenceTheNextSoundStartsAfreshBehindTheMachine) {
  host::ToneSchedule s(kRate, 40, 1000);
  s.push(1000, 850);
  s.push(1250, 0);
  std::vector<int16_t> first = pull(s, 20'000);
  s.push(9000, 850);  // long after: the schedule waited idle meanwhile
  s.push(9250, 0);
  std::vector<int16_t> second = pull(s, 20'000);
  EXPECT_EQ(first, second);
}

TEST(SquareWave, SilenceIsZeroAndATonesPhaseRunsOnAcrossRenders) {
  host::SquareWave w(8000, 100);
  std::vector<int16_t> a(10), b(10);
  w.render(1000, a.data(), 3);
  w.render(1000, a.data() + 3, 7);
  host::SquareWave fresh(8000, 100);
  fresh.render(1000, b.data(), 10);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b, (std::vector<int16_t>{100, 100, 100, 100, -100, -100, -100, -100, 100, 100}));
  w.render(0, a.data(), 10);
  EXPECT_EQ(a, std::vector<int16_t>(10, 0));
}

}  // namespace
