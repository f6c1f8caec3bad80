/*
 * Feeds the speaker factory specification strings and checks its three outcomes: a sink, a null
 * pointer or a UsageError. The log sink is judged by reading its file back before close(), so each
 * tone must already have reached the file when tone() returns.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/speakers.h"
#include "tests/support/sim.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SpeakerLog, OneLinePerChangeWithMillisecondsAndHertz) {
  std::string path = sim::makeTempDir() + "/tones.log";
  auto sink = host::makeSpeaker("log:" + path);
  ASSERT_NE(sink, nullptr);
  sink->tone(0, 850);
  sink->tone(250, 0);
  // The largest 64-bit value, 2^64 - 1, must print in full; a signed or narrower conversion would
  // change the text.
  sink->tone(18'446'744'073'709'551'615ull, 1000);
  // Readable while the door runs.
  EXPECT_EQ(slurp(path), "0 850\n250 0\n18446744073709551615 1000\n");
  sink->close();
}

TEST(SpeakerFactory, WordsThatNameNoSinkAreUsageErrors) {
  for (const char* bad : {"log:", "wav:", "exec:", "beep", "", "LOG:x", "audio:x"})
    EXPECT_THROW(host::makeSpeaker(bad), host::UsageError) << bad;
  // Null without an exception: a valid word that asks for no sink.
  EXPECT_EQ(host::makeSpeaker("none"), nullptr);
  EXPECT_NE(host::makeSpeaker("bell"), nullptr);
}

TEST(SpeakerFactory, ALogThatCannotBeOpenedSaysSoAndTheDoorGoesOn) {
  testing::internal::CaptureStderr();
  auto sink = host::makeSpeaker("log:/nonexistent-dir/x.log");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sink, nullptr);
  EXPECT_EQ(err, "rezadi: speaker log: /nonexistent-dir/x.log: No such file or directory\n");
}

}  // namespace
