// The wav sink: the file decodes to the tones it was given, each at its own
// frequency (zero crossings) for its own length.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/speakers.h"
#include "tests/support/sim.h"

namespace {

struct Wav {
  uint32_t rate = 0;
  uint16_t channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

Wav decode(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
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

int crossings(const Wav& w, double fromMs, double toMs) {
  size_t a = size_t(fromMs * w.rate / 1000), z = std::min(w.samples.size(), size_t(toMs * w.rate / 1000));
  int n = 0;
  for (size_t i = a + 1; i < z; ++i) n += (w.samples[i] >= 0) != (w.samples[i - 1] >= 0);
  return n;
}

TEST(SpeakerWav, ThePageDecodesToFifteenSweepsOfTwentyTwoTones) {
  std::string path = sim::makeTempDir() + "/page.wav";
  auto sink = host::makeWavSpeaker(path);
  ASSERT_NE(sink, nullptr);
  std::vector<unsigned> tones;
  for (int k = 0; k < 15; ++k) {
    for (unsigned hz = 500; hz <= 1000; hz += 50) tones.push_back(hz);
    for (unsigned hz = 1000; hz >= 500; hz -= 50) tones.push_back(hz);
  }
  const uint64_t start = 123'456;
  uint64_t ms = start;
  unsigned last = 0;
  for (unsigned hz : tones) {
    if (hz != last) sink->tone(ms, hz);  // the speaker reports changes only
    last = hz;
    ms += 50;
  }
  sink->tone(ms, 0);
  sink->tone(ms + 300, 850);  // a beep after a silence
  sink->tone(ms + 550, 0);
  sink->close();

  Wav w = decode(path);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bits, 16);
  ASSERT_GE(w.rate, 8000u);
  EXPECT_EQ(w.samples.size(), size_t((ms + 550 - start) * w.rate / 1000));
  for (size_t i = 0; i < tones.size(); ++i) {
    // Two crossings a cycle; a margin of a millisecond at each end of the step.
    double from = 50.0 * double(i) + 1, to = 50.0 * double(i + 1) - 1;
    double expected = 2.0 * tones[i] * (to - from) / 1000;
    EXPECT_NEAR(crossings(w, from, to), expected, 2.5) << "tone " << i << " at " << tones[i] << " Hz";
  }
  double end = 50.0 * double(tones.size());
  for (size_t i = size_t((end + 1) * w.rate / 1000); i < size_t((end + 299) * w.rate / 1000); ++i)
    ASSERT_EQ(w.samples[i], 0) << "silence at sample " << i;
  EXPECT_NEAR(crossings(w, end + 301, end + 549), 2.0 * 850 * 0.248, 2.5);
}

TEST(SpeakerWav, AFileThatCannotBeMadeIsReportedAndGivesNoSink) {
  testing::internal::CaptureStderr();
  auto sink = host::makeWavSpeaker("/nonexistent-dir/page.wav");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sink, nullptr);
  EXPECT_NE(err.find("rezadi: speaker wav: /nonexistent-dir/page.wav"), std::string::npos) << err;
}

}  // namespace
