// Output routing: what the local emulator and the caller's line receive.
#include <gtest/gtest.h>

#include <string>

#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace {

// Records what the door hands the local emulator.
class RecordingEmulator : public EMULATORCLASS {
 public:
  // Only the low byte is kept, so 0x1C9 is recorded as C9.
  void putChar(int16_t c) override { drawn.push_back(char(c)); }
  // Leaves a visible mark, so a test can see where in the output the call came.
  void lineStart() override { drawn += "<line>"; }
  std::string drawn;
};

class OutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = new sim::Machine(sim::bootMachine());
    // The port and rate are held in both session and comSettings, so the tests change the two
    // together.
    session.comPort = comSettings.comPort = 1;
    session.baudRate = comSettings.baudRate = 2400;
    comOpen(1);
    comSetLine(2400, 8, 0, 1);
  }

  void SetUp() override {
    session.ansi = 1;
    session.baudRate = comSettings.baudRate = 2400;
    // One test drops the carrier, and the machine is shared, so it is raised again here.
    machine->line[0]->setCarrier(true);
    session.emulator = std::make_unique<RecordingEmulator>();
    // The line keeps the bytes of earlier tests while seen starts at 0 in each new fixture object;
    // this call moves seen past them.
    sent();
  }

  std::string drawn() {
    auto& e = static_cast<RecordingEmulator&>(*session.emulator);
    std::string d = e.drawn;
    e.drawn.clear();
    return d;
  }
  // The caller's bytes since the last call.
  std::string sent() {
    pc::idle(0);
    std::string s = machine->line[0]->received.substr(seen);
    seen = machine->line[0]->received.size();
    return s;
  }

  static sim::Machine* machine;
  size_t seen = 0;
};

sim::Machine* OutputTest::machine = nullptr;

TEST(AttrToAnsi, BuildsAFullResetThenTheAttributes) {
  struct Case {
    uint8_t attribute;
    const char* sequence;
  } cases[] = {{0x07, "\x1b[0;37;40m"}, {0x0E, "\x1b[0;1;33;40m"},   {0x1F, "\x1b[0;1;37;44m"},
               {0x8C, "\x1b[0;5;1;31;40m"}, {0x87, "\x1b[0;5;37;40m"}, {0x89, "\x1b[0;5;1;34;40m"},
               {0xFF, "\x1b[0;5;1;37;47m"}, {0x00, "\x1b[0;30;40m"},   {0x63, "\x1b[0;36;43m"}};
  // Bit 7 gives blink (5) and bit 3 bright (1). PC colours number red and blue the other way round
  // from ANSI: 0x8C is blink, bright and colour 4, which becomes 31, and 0x63 is colour 3 on 6,
  // which becomes 36 on 43.
  for (const Case& c : cases) {
    char buffer[16];
    EXPECT_STREQ(attrToAnsi(c.attribute, buffer), c.sequence) << int(c.attribute);
  }
}

TEST_F(OutputTest, LineFeedIsCrLfLocallyAndLfCrOnTheWire) {
  outString("a\nb");
  EXPECT_EQ(drawn(), "a\r\nb");
  EXPECT_EQ(sent(), "a\n\rb");
}

TEST_F(OutputTest, HighBytesGoAsTheirLowByte) {
  // The signed byte widens to FFCD, and only CD may go out.
  outChar(int16_t(int8_t(0xCD)));
  outChar(0x1C9);
  EXPECT_EQ(drawn(), "\xCD\xC9");
  EXPECT_EQ(sent(), "\xCD\xC9");
}

TEST_F(OutputTest, ColourAndCursorReachBothSides) {
  // Background 8 is black with the blink bit, so this is attribute 0x87. gotoXY takes the column
  // first, while the sequence puts the row first.
  setColor(7, 8);
  gotoXY(33, 11);
  clearScreen();
  std::string expected = "\x1b[0;5;37;40m\x1b[11;33H\x1b[2J";
  EXPECT_EQ(drawn(), expected);
  EXPECT_EQ(sent(), expected);
}

TEST_F(OutputTest, PlainCallerGetsNoSequencesAndAFormFeed) {
  // Without ansi the local side loses the sequences too, and clearing the screen becomes a form
  // feed on both.
  session.ansi = 0;
  setColor(14, 0);
  gotoXY(1, 1);
  clearScreen();
  EXPECT_EQ(drawn(), "\f");
  EXPECT_EQ(sent(), "\f");
}

TEST_F(OutputTest, BellGoesOnlyToTheCaller) {
  outBell();
  EXPECT_EQ(drawn(), "");
  EXPECT_EQ(sent(), "\a");
}

TEST_F(OutputTest, LocalCallerSendsNothing) {
  // A rate of 0 marks a local call, so nothing goes to the line even though the carrier is up.
  session.baudRate = comSettings.baudRate = 0;
  outPrintf("%s %d\n", "text", 5);
  setColor(15, 1);
  outBell();
  EXPECT_EQ(drawn(), "text 5\r\n\x1b[0;1;37;44m");
  EXPECT_EQ(sent(), "");
}

TEST_F(OutputTest, WithoutCarrierTheTextIsStillDrawnLocally) {
  machine->line[0]->setCarrier(false);
  outString("lost\n");
  EXPECT_EQ(drawn(), "lost\r\n");
  EXPECT_EQ(sent(), "");
}

TEST_F(OutputTest, EmuStringAndLineStartGoWhereTheySay) {
  emuString("\x1b[0m");
  EXPECT_EQ(drawn(), "\x1b[0m");
  EXPECT_EQ(sent(), "");
  // The line feed is expanded although a return already precedes it: locally it becomes CR LF,
  // giving CR CR LF, and on the wire LF CR, giving CR LF CR.
  outLineStart("!|*\r\n");
  EXPECT_EQ(drawn(), "<line>!|*\r\r\n");
  EXPECT_EQ(sent(), "!|*\r\n\r");
}

TEST_F(OutputTest, FormattedOutputStopsAtItsWorkBuffer) {
  std::string big(2000, 'x');
  // The result counts the characters that were put out, not the 2000 that the format asked for.
  EXPECT_EQ(outPrintf("%s", big.c_str()), 1023);
  EXPECT_EQ(drawn(), std::string(1023, 'x'));
}

}  // namespace
