// Reads back a wav sink's file: the format fields and the 16-bit samples, and
// counts zero crossings over a stretch of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wav {

struct File {
  uint32_t rate = 0;
  uint16_t channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

inline uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

inline File decode(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  File w;
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return w;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le(b, 4, 4), b.size() - 8);
  EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
  w.channels = uint16_t(le(b, 22, 2));
  w.rate = le(b, 24, 4);
  w.bits = uint16_t(le(b, 34, 2));
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le(b, 40, 4), b.size() - 44);
  for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(int16_t(le(b, i, 2)));
  return w;
}

inline int crossings(const File& w, double fromMs, double toMs) {
  size_t a = size_t(fromMs * w.rate / 1000), z = std::min(w.samples.size(), size_t(toMs * w.rate / 1000));
  int n = 0;
  for (size_t i = a + 1; i < z; ++i) n += (w.samples[i] >= 0) != (w.samples[i - 1] >= 0);
  return n;
}

// Each tone of 50 ms from startMs on has two crossings a cycle; a margin of a
// millisecond at each end of a step.
inline void expectSteps(const File& w, double startMs, const std::vector<unsigned>& tones, unsigned stepMs) {
  for (size_t i = 0; i < tones.size(); ++i) {
    double from = startMs + double(stepMs) * double(i) + 1, to = startMs + double(stepMs) * double(i + 1) - 1;
    double expected = 2.0 * tones[i] * (to - from) / 1000;
    EXPECT_NEAR(crossings(w, from, to), expected, 2.5) << "tone " << i << " at " << tones[i] << " Hz";
  }
}

}  // namespace wav
