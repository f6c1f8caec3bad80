// The audio sink through SDL: its sound as SDL's file-writing driver records
// it, and a missing device as one warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/host.h"
#include "tests/support/sim.h"

namespace {

// Reads the file as 16-bit samples in the machine's byte order and ignores an odd last byte. A
// file that does not exist yet gives an empty list, so this can be polled while the driver starts.
std::vector<int16_t> samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(b.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

// Tones carry a start time in milliseconds and a frequency, and last until the next one. So 500 Hz
// runs for 100 ms, then 1000 Hz for 100 ms, and frequency 0 ends the sound.
TEST(SpeakerAudio, PlaysEachToneForItsLengthWithoutAGap) {
  std::string raw = sim::makeTempDir() + "/out.raw";
  // Both variables must be set before the sink is made, as SDL picks its driver when audio starts.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  testing::internal::CaptureStderr();
  auto sink = host::makeSpeaker("audio");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("rezadi:"), std::string::npos) << err;
  ASSERT_NE(sink, nullptr);
  sink->tone(5'000, 500);
  sink->tone(5'100, 1000);
  sink->tone(5'200, 0);
  // The driver takes the sound at the pace of a real device.
  constexpr size_t kRate = 48000;
  // 400 ms are 19200 samples, enough for 200 ms of tone and some silence around it.
  size_t wanted = kRate * 400 / 1000;
  for (int i = 0; i < 300 && samples(raw).size() < wanted; ++i) usleep(10'000);
  sink->close();
  std::vector<int16_t> s = samples(raw);
  ASSERT_GE(s.size(), wanted);

  // Silence ahead of the first tone varies in length, so times are counted from the first nonzero
  // sample.
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  ASSERT_LT(first, s.size());
  auto crossings = [&](size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i] > 0) != (s[i - 1] > 0);
    return n;
  };
  size_t ms = kRate / 1000;
  // A wave changes sign twice per cycle, so 98 ms at 500 Hz give 98 crossings and at 1000 Hz 196.
  // A millisecond is left out at both ends to keep clear of the change of tone.
  EXPECT_NEAR(crossings(first + ms, first + 99 * ms), 2 * 500 * 0.098, 2.5);
  EXPECT_NEAR(crossings(first + 101 * ms, first + 199 * ms), 2 * 1000 * 0.098, 2.5);
  for (size_t i = first; i < first + 200 * ms; ++i) ASSERT_NE(s[i], 0) << "gap at " << i - first;
  for (size_t i = first + 200 * ms + 1; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "after the end at " << i - first;
}

// The caller gets a null sink and has to carry on without one. Finding the prefix at position 0
// and exactly one newline proves a single warning with nothing before it.
TEST(SpeakerAudio, WithoutASoundDeviceItSaysSoOnceAndTheDoorGoesOn) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  auto sink = host::makeSpeaker("audio");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sink, nullptr);
  EXPECT_EQ(err.rfind("rezadi: speaker audio: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
