// The bell and exec sinks: when a sound starts, and how often they act.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A real child needs real time; give it a few seconds at most.
bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    usleep(10'000);
  }
  return done();
}

struct Step {
  uint64_t ms;
  unsigned hz;
};

TEST(SpeakerBell, RingsWhenASoundStartsAtMostOnceASecond) {
  sim::VirtualClock clock;
  auto console = std::make_unique<sim::ScriptConsole>(clock);
  sim::ScriptConsole* sysop = console.get();
  pc::setConsole(std::move(console));
  auto bell = host::makeSpeaker("bell");
  struct Case {
    Step step;
    int bells;  // after the step
  } cases[] = {
      {{100, 850}, 1},   {{200, 900}, 1},  // a change of tone is not a start
      {{350, 0}, 1},     {{600, 850}, 1},  // less than a second after the last
      {{850, 0}, 1},     {{1100, 850}, 2}, {{1350, 0}, 2},
      {{5000, 500}, 3},  {{21500, 0}, 3},  // the whole page is one sound
  };
  for (const Case& c : cases) {
    bell->tone(c.step.ms, c.step.hz);
    EXPECT_EQ(sysop->bells, c.bells) << "at " << c.step.ms;
  }
  pc::setConsole(nullptr);
}

class SpeakerExec : public ::testing::Test {
 protected:
  std::string dir = sim::makeTempDir();
  std::string runs = dir + "/runs";
};

TEST_F(SpeakerExec, RunsAfterTenSecondsOfSilenceAtMostOnceAMinute) {
  auto exec = host::makeSpeaker("exec:cat > '" + dir + "/stdin'; echo ran >> '" + runs + "'");
  const Step steps[] = {
      {5'000, 850},   {5'250, 0},  // 5 s after the start: too soon
      {15'250, 850},               // 10 s of silence: runs
      {15'300, 900},  {15'500, 0},
      {30'000, 850},  {30'250, 0},  // less than a minute after the run
      {40'000, 850},  {40'100, 0},  {45'000, 850}, {45'100, 0},
      {75'250, 850},  {75'500, 0},  // a minute after the run and 30 s silent: runs
      {76'000, 850},  {76'250, 0},
  };
  for (const Step& s : steps) exec->tone(s.ms, s.hz);
  EXPECT_TRUE(waitFor([&] { return slurp(runs) == "ran\nran\n"; })) << slurp(runs);
  EXPECT_EQ(slurp(dir + "/stdin"), "");  // never the door's standard input
  exec->close();
}

TEST_F(SpeakerExec, NeverWaitsForTheCommand) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto exec = host::makeSpeaker("exec:cat '" + fifo + "' > '" + runs + "'");
  exec->tone(20'000, 850);  // would hang here if the sink waited
  exec->tone(20'250, 0);
  std::ofstream(fifo) << "released\n";
  EXPECT_TRUE(waitFor([&] { return slurp(runs) == "released\n"; }));
  exec->close();
}

TEST_F(SpeakerExec, ACommandThatCannotRunIsReportedOnce) {
  auto exec = host::makeSpeaker("exec:" + dir + "/no-such-program");
  testing::internal::CaptureStderr();
  exec->tone(20'000, 850);
  exec->tone(20'250, 0);
  exec->tone(90'000, 850);
  exec->tone(90'250, 0);
  std::string warning = "rezadi: speaker exec: the command could not run (exit 127)\n";
  std::string err;
  bool reported = waitFor([&] {
    exec->close();  // reaps what has ended
    std::string all = testing::internal::GetCapturedStderr();
    err += all;
    testing::internal::CaptureStderr();
    return err.find(warning) != std::string::npos;
  });
  exec->tone(200'000, 850);
  exec->close();
  usleep(100'000);
  exec->close();
  err += testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reported) << err;
  EXPECT_EQ(err.find(warning), err.rfind(warning)) << err;
}

}  // namespace
