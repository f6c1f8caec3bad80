// The speaker model: PIT counter 2 and port 61h as sound() and nosound() and
// a program's own port writes drive them, seen by a speaker sink.
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

class SpeakerPit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = sim::bootMachine(); }
  void SetUp() override {
    nosound();
    machine.speaker->tones.clear();
  }
  std::vector<unsigned> heard() const {
    std::vector<unsigned> hz;
    for (const auto& t : machine.speaker->tones) hz.push_back(t.hz);
    return hz;
  }
  static sim::Machine machine;
};
sim::Machine SpeakerPit::machine;

TEST_F(SpeakerPit, EveryToneOfTheDoorIsHeardAtItsOwnFrequency) {
  std::vector<unsigned> wanted = {850, 900, 750};
  for (unsigned hz = 500; hz <= 1000; hz += 50) wanted.push_back(hz);
  for (unsigned hz : wanted) {
    sound(hz);
    nosound();
  }
  std::vector<unsigned> expected;
  for (unsigned hz : wanted) {
    expected.push_back(hz);
    expected.push_back(0);
  }
  EXPECT_EQ(heard(), expected);
}

TEST_F(SpeakerPit, ChangesAreStampedWithMachineTimeAndRepeatsAreNotChanges) {
  sound(500);
  uint64_t start = machine.speaker->tones.back().ms;
  delay(50);
  sound(550);
  sound(550);
  delay(50);
  nosound();
  nosound();
  ASSERT_EQ(machine.speaker->tones.size(), 3u);
  EXPECT_EQ(heard(), (std::vector<unsigned>{500, 550, 0}));
  EXPECT_EQ(machine.speaker->tones[1].ms - start, 50u);
  EXPECT_EQ(machine.speaker->tones[2].ms - start, 100u);
}

TEST_F(SpeakerPit, TheSpeakerSoundsOnlyWithGateAndDataBothOn) {
  outportb(0x43, 0xB6);
  outportb(0x42, 0x34);
  outportb(0x42, 0x12);  // 0x1234: 256 Hz
  outportb(0x61, 0x02);  // data on, gate off: the output stays high
  EXPECT_TRUE(heard().empty());
  outportb(0x61, 0x03);
  outportb(0x61, 0x01);
  EXPECT_EQ(heard(), (std::vector<unsigned>{256, 0}));
}

TEST_F(SpeakerPit, OtherCountersAndLatchCommandsLeaveTheToneAlone) {
  sound(1000);
  outportb(0x43, 0x36);  // counter 0, the system timer
  outportb(0x43, 0x80);  // latch counter 2
  EXPECT_EQ(inportb(0x42), 0xA9);  // 1193 = 04A9h, low byte first
  EXPECT_EQ(inportb(0x42), 0x04);
  EXPECT_EQ(heard(), (std::vector<unsigned>{1000}));
}

TEST_F(SpeakerPit, ACountOfZeroIsTheLowestTone) {
  outportb(0x43, 0xB6);
  outportb(0x42, 0);
  outportb(0x42, 0);
  outportb(0x61, inportb(0x61) | 3);
  sound(5);  // below the counter's range: the lowest tone too
  EXPECT_EQ(heard(), (std::vector<unsigned>{18}));
}

}  // namespace
