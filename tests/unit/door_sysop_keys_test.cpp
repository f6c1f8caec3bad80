// The sysop-key handler on the BIOS keyboard, and the status line it redraws.
#include <gtest/gtest.h>

#include <string>

#include "door/console.h"
#include "door/session.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace {

// The machine is booted once for the suite, so screen contents and the status line's page carry
// over from one test to the next. SetUp resets only the time limit and the start time.
class SysopKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = new sim::Machine(sim::bootMachine());
    scrInit();
  }
  void SetUp() override {
    // With the start set to now, no time has been used up, so the minutes shown as left equal
    // timeLimit.
    session.timeLimit = 60;
    DOSTIME now;
    dosGetTime(&now);
    session.startHour = now.hour;
    session.startMinute = now.minute;
    session.startSecond = now.second;
  }

  static int16_t press(uint16_t biosKey) {
    // The key must be waiting before sysopKey runs. In these tests a result of 0 means the handler
    // used the key itself.
    machine->console->key(biosKey);
    return sysopKey();
  }
  // Rows count from 1. A cell is two bytes, character then attribute, so row 25 starts at 24 * 160
  // = 3840 and the step of 2 skips the attributes.
  static std::string videoRow(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(char(peekb(0xB800, uint16_t((row - 1) * 160 + c * 2))));
    return s;
  }

  static sim::Machine* machine;
};

sim::Machine* SysopKeys::machine = nullptr;

// A key with an ASCII low byte comes back as that byte. One with a zero low byte comes back as 256
// plus its scan code: 0x4800 gives 256 + 72 = 328.
TEST_F(SysopKeys, OrdinaryAndUnusedKeysComeBack) {
  struct Case {
    uint16_t bios;
    int16_t code;
  } cases[] = {{0x1E61, 'a'}, {0x1C0D, 13}, {0x011B, 27}, {0x4800, 328}, {0x3B00, 315}, {0x4F00, 335}};
  for (const Case& c : cases) EXPECT_EQ(press(c.bios), c.code) << std::hex << c.bios;
  EXPECT_EQ(session.timeLimit, 60);
}

// From 60, one F7 gives 65, then fifteen F6 take 75 and leave -10. The number is padded to three
// places, so both texts fill the same 14 cells.
TEST_F(SysopKeys, F6AndF7TakeAndGiveFiveMinutesWithoutALowerBound) {
  EXPECT_EQ(press(0x4100), 0);
  EXPECT_EQ(session.timeLimit, 65);
  EXPECT_EQ(videoRow(25).substr(65, 14), "Time Left:  65");
  for (int i = 0; i < 15; ++i) EXPECT_EQ(press(0x4000), 0);
  EXPECT_EQ(session.timeLimit, -10);
  EXPECT_EQ(videoRow(25).substr(65, 14), "Time Left: -10");
}

// The second press also puts the first page back for the tests that follow, which read the status
// line on it.
TEST_F(SysopKeys, HomeSwitchesThePageAndBack) {
  EXPECT_EQ(press(0x4700), 0);
  EXPECT_EQ(videoRow(24).substr(1, 19), "[F6] Take 5 Minutes");
  EXPECT_EQ(press(0x4700), 0);
  EXPECT_EQ(videoRow(25).substr(32, 15), "[HOME] For Help");
}

// The start column is 55 less half the text's length: "(LOCAL)" has 7 characters, so 55 - 3 = 52,
// and "(19200F)" has 8, so 55 - 4 = 51.
TEST_F(SysopKeys, StatusLineSpeedCentredOnColumn55) {
  struct Case {
    int32_t baudRate;
    int16_t useFossil;
    const char* text;
    int column;
  } cases[] = {{0, 0, "(LOCAL)", 52}, {19200, 1, "(19200F)", 51}, {2400, 0, "(2400)", 52}, {38400, 1, "(38400F)", 51}};
  for (const Case& c : cases) {
    session.baudRate = c.baudRate;
    session.useFossil = c.useFossil;
    drawStatusLine();
    EXPECT_EQ(videoRow(25).find(c.text), size_t(c.column - 1)) << c.text;
    // The odd byte of a cell is its attribute; 0x70 is black on light grey.
    EXPECT_EQ(peekb(0xB800, uint16_t(24 * 160 + (c.column - 1) * 2 + 1)), 0x70);
  }
}

}  // namespace
