// The wav sink: the file decodes to the tones it was given, each at its own
// frequency (zero crossings) for its own length.
#include <gtest/gtest.h>

#include <vector>

#include "host/speakers.h"
#include "tests/unit/host_speaker_wav.h"
#include "tests/support/sim.h"

namespace {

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

  wav::File w = wav::decode(path);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bits, 16);
  ASSERT_GE(w.rate, 8000u);
  EXPECT_EQ(w.samples.size(), size_t((ms + 550 - start) * w.rate / 1000));
  wav::expectSteps(w, 0, tones, 50);
  double end = 50.0 * double(tones.size());
  for (size_t i = size_t((end + 1) * w.rate / 1000); i < size_t((end + 299) * w.rate / 1000); ++i)
    ASSERT_EQ(w.samples[i], 0) << "silence at sample " << i;
  EXPECT_NEAR(wav::crossings(w, end + 301, end + 549), 2.0 * 850 * 0.248, 2.5);
}

TEST(SpeakerWav, AFileThatCannotBeMadeIsReportedAndGivesNoSink) {
  testing::internal::CaptureStderr();
  auto sink = host::makeWavSpeaker("/nonexistent-dir/page.wav");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sink, nullptr);
  EXPECT_NE(err.find("rezadi: speaker wav: /nonexistent-dir/page.wav"), std::string::npos) << err;
}

}  // namespace
