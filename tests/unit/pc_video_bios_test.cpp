/*
 * Drives the int 10h video and int 16h keyboard services as a DOS program would, through int86,
 * then checks what they leave behind. Results are read from text memory at B800, from the BIOS
 * data area at segment 40h, and from the simulated console, speaker and clock. One machine is
 * booted for the whole suite, so its clock, tone list and memory carry over from test to test.
 * SetUp sets mode 3 again and empties the key buffer to give each test a blank screen. The
 * console's picture and cursor are checked only after pc::present().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/con.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

// Cursor positions travel in DX with the row in the high byte and the column in the low one, both
// from 0: 0x0510 is row 5, column 16. BH is the page, so the default BX of 0 means page 0.
REGS video(uint8_t ah, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  REGS r{};
  r.h.ah = ah;
  r.h.al = al;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  int86(0x10, &r, &r);
  return r;
}

REGS keyboard(uint8_t ah) {
  REGS r{};
  r.h.ah = ah;
  int86(0x16, &r, &r);
  return r;
}

// Rows and columns count from 1 here, unlike in DX. A row is 80 cells of two bytes, so ch(2, 3)
// reads offset 160 + 4 = 164. In a 40-column mode only row 1 still matches.
uint8_t ch(int row, int col) { return peekb(0xB800, uint16_t((row - 1) * 160 + (col - 1) * 2)); }
uint8_t at(int row, int col) { return peekb(0xB800, uint16_t((row - 1) * 160 + (col - 1) * 2 + 1)); }

class VideoBiosTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    pc::bootVideo();
    pc::bootKeyboard();
  }
  // Flag 0x40 is the zero flag, which function 01 sets when no key waits. It is tested before
  // function 00, because that one takes a key and would wait for one.
  void SetUp() override {
    video(0x00, 3);
    while (!(keyboard(0x01).x.flags & 0x40)) keyboard(0x00);
  }
  static sim::Machine machine;
};
sim::Machine VideoBiosTest::machine;

TEST_F(VideoBiosTest, BootsInMode3WithItsDataArea) {
  REGS r = video(0x0F);
  EXPECT_EQ(r.h.al, 3);
  EXPECT_EQ(r.h.ah, 80);
  EXPECT_EQ(r.h.bh, 0);
  EXPECT_EQ(peekb(0x40, 0x49), 3);
  EXPECT_EQ(peek(0x40, 0x4A), 80);
  EXPECT_EQ(peekb(0x40, 0x65), 0x29);
  EXPECT_EQ(peek(0x40, 0x60), 0x0607);
  EXPECT_EQ(ch(25, 80), ' ');
  EXPECT_EQ(at(25, 80), 0x07);
}

TEST_F(VideoBiosTest, SetModeChangesModeColumnsAndClears) {
  pokeb(0xB800, 0, 'x');
  // The cursor leaves the corner first, so the zero position read after the mode set shows that
  // the mode set brought it home.
  video(0x02, 0, 0, 0, 0x0510);
  video(0x00, 1);
  REGS r = video(0x0F);
  EXPECT_EQ(r.h.al, 1);
  EXPECT_EQ(r.h.ah, 40);
  EXPECT_EQ(peekb(0x40, 0x65), 0x28);
  EXPECT_EQ(ch(1, 1), ' ');
  EXPECT_EQ(video(0x03).x.dx, 0);
  pokeb(0xB800, 0, 'x');
  video(0x00, 0x83);  // bit 7: keep video memory
  EXPECT_EQ(ch(1, 1), 'x');
  video(0x00, 0x55);  // no such mode: nothing changes
  // Reads 3 and not 0x83: the keep-memory bit is not part of the reported mode.
  EXPECT_EQ(video(0x0F).h.al, 3);
}

TEST_F(VideoBiosTest, EgaInformationAnswersAsVga) {
  // BL goes in as 0x10; a BIOS without this call would hand it back unchanged.
  REGS r = video(0x12, 0, 0x0010);
  EXPECT_NE(r.h.bl, 0x10);
  EXPECT_EQ(r.h.bh, 0);  // colour
}

TEST_F(VideoBiosTest, CursorPositionAndShapePerPage) {
  video(0x02, 0, 0x0000, 0, 0x0A14);
  video(0x02, 0, 0x0100, 0, 0x0102);
  video(0x01, 0, 0, 0x0D0E);
  REGS r = video(0x03, 0, 0x0000);
  EXPECT_EQ(r.x.dx, 0x0A14);
  EXPECT_EQ(r.x.cx, 0x0D0E);
  EXPECT_EQ(video(0x03, 0, 0x0100).x.dx, 0x0102);
  EXPECT_EQ(peek(0x40, 0x50), 0x0A14);
  pc::present();
  // The console counts from 1, so row 0x0A and column 0x14 become 11 and 21.
  EXPECT_EQ(machine.console->cursorRow, 11);
  EXPECT_EQ(machine.console->cursorCol, 21);
  EXPECT_TRUE(machine.console->cursorVisible);
  // Bit 5 of the start line (CH = 0x20) hides the cursor.
  video(0x01, 0, 0, 0x2000);
  pc::present();
  EXPECT_FALSE(machine.console->cursorVisible);
}

TEST_F(VideoBiosTest, DisplayPageMovesWhatIsShown) {
  // Page 1 starts at 0x1000, as a page takes 4096 bytes although 80 x 25 cells fill only 4000.
  pokeb(0xB800, 0x1000, 'P');
  video(0x05, 1);
  EXPECT_EQ(video(0x0F).h.bh, 1);
  EXPECT_EQ(peek(0x40, 0x4E), 0x1000);
  pc::present();
  EXPECT_EQ(machine.console->text[0], 'P');
  video(0x05, 0);
  pc::present();
  EXPECT_EQ(machine.console->text[0], ' ');
}

TEST_F(VideoBiosTest, TeletypeWritesKeepingTheAttribute) {
  pokeb(0xB800, 1, 0x4E);
  // Backspace only moves left, so 'c' replaces 'b'; the return lets 'd' replace 'a'. The line feed
  // keeps column 1, which puts 'e' in the second cell of row 2 and leaves the cursor at 0x0102.
  for (char c : std::string("ab\bc\rd\ne")) video(0x0E, uint8_t(c));
  EXPECT_EQ(ch(1, 1), 'd');
  EXPECT_EQ(ch(1, 2), 'c');
  EXPECT_EQ(at(1, 1), 0x4E);
  EXPECT_EQ(ch(2, 2), 'e');
  EXPECT_EQ(video(0x03).x.dx, 0x0102);
  video(0x02, 0, 0, 0, 0x0000);
  video(0x0E, 8);  // column 0: stays
  EXPECT_EQ(video(0x03).x.dx, 0x0000);
}

TEST_F(VideoBiosTest, TeletypeScrollsTheWholeScreenAtTheBottom) {
  pokeb(0xB800, 160, 'R');                      // row 2
  pokeb(0xB800, 24 * 160 + 10 * 2 + 1, 0x1F);   // attribute under the cursor
  video(0x02, 0, 0, 0, 0x180A);
  video(0x0E, '\n');
  EXPECT_EQ(ch(1, 1), 'R');
  // The row scrolled in takes the attribute found under the cursor, across its full width.
  EXPECT_EQ(at(25, 1), 0x1F);
  EXPECT_EQ(video(0x03).x.dx, 0x180A);
  video(0x02, 0, 0, 0, 0x184F);
  video(0x0E, 'z');  // the last cell wraps and scrolls
  EXPECT_EQ(ch(24, 80), 'z');
  EXPECT_EQ(video(0x03).x.dx, 0x1800);
}

TEST_F(VideoBiosTest, BellBeepsAndDrawsNothing) {
  // Earlier tests may have left tones, so the new ones are counted from here.
  size_t tones = machine.speaker->tones.size();
  uint64_t start = machine.clock->now();
  video(0x0E, 7);
  ASSERT_EQ(machine.speaker->tones.size(), tones + 2);
  EXPECT_EQ(machine.speaker->tones[tones].hz, 880u);
  EXPECT_EQ(machine.speaker->tones[tones + 1].hz, 0u);
  EXPECT_EQ(machine.clock->now() - start, 100u);
  EXPECT_EQ(ch(1, 1), ' ');
  EXPECT_EQ(video(0x03).x.dx, 0);
}

// The ring from 0x1E to 0x3E has 16 word slots, and one stays free so that equal head and tail
// mean empty. That leaves room for 15 keys; the other five stay with the console until time
// passes.
TEST_F(VideoBiosTest, KeyboardBufferHoldsFifteenKeysAndKeepsTheRest) {
  for (uint16_t k = 1; k <= 20; ++k) machine.console->keyAt(machine.clock->now(), uint16_t(0x1E00 | k));
  pc::idle(5);
  EXPECT_EQ(keyboard(0x01).x.ax, 0x1E01);
  EXPECT_EQ(keyboard(0x11).x.ax, 0x1E01);  // peeking does not take it
  std::vector<uint16_t> got;
  // Functions 00 and 10h take turns to show that they draw on the same buffer in order.
  for (int i = 0; i < 15; ++i) got.push_back(keyboard(i % 2 ? 0x10 : 0x00).x.ax);
  EXPECT_TRUE(keyboard(0x01).x.flags & 0x40) << "no pull without time passing";
  pc::idle(5);
  while (!(keyboard(0x01).x.flags & 0x40)) got.push_back(keyboard(0x00).x.ax);
  ASSERT_EQ(got.size(), 20u);
  for (uint16_t k = 1; k <= 20; ++k) EXPECT_EQ(got[k - 1], 0x1E00 | k);
  uint16_t head = peek(0x40, 0x1A);
  EXPECT_GE(head, 0x1E);
  EXPECT_LT(head, 0x3E);
  EXPECT_EQ(head, peek(0x40, 0x1C));
}

// A program polling the keyboard and nothing else is waiting for a key: the
// machine waits with it. One that does other work between its polls (the
// caller's keys to echo) is not, and must never be held up.
TEST_F(VideoBiosTest, OnlyKeyboardPollsWithNothingBetweenAreASpin) {
  uint64_t start = machine.clock->now();
  for (int i = 0; i < 1000; ++i) {
    keyboard(0x01);
    video(0x03);  // other work: the cursor position
  }
  EXPECT_EQ(machine.clock->now(), start);
  for (int i = 0; i < 1000; ++i) keyboard(0x01);
  EXPECT_GT(machine.clock->now(), start);
}

TEST_F(VideoBiosTest, ConsoleOutputGoesThroughTheTeletype) {
  std::FILE* copy = std::tmpfile();
  pc::setConCopy(copy);
  // Here a newline also returns to column 1, unlike the bare teletype line feed, yet the copy gets
  // just the one '\n': six bytes in all.
  conPuts("Hi\n");
  conPrintf("%d%s", 42, "!");
  pc::setConCopy(nullptr);
  EXPECT_EQ(ch(1, 1), 'H');
  EXPECT_EQ(ch(2, 1), '4');
  EXPECT_EQ(ch(2, 3), '!');
  std::rewind(copy);
  char buffer[16] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer - 1, copy), 6u);
  EXPECT_STREQ(buffer, "Hi\n42!");
  std::fclose(copy);
}

TEST_F(VideoBiosTest, LineInputEchoesAndEditsWithBackspace) {
  machine.console->type("Bob\bX\x01YZ\r");
  // Room for four characters and the terminator. "Bob" loses its last letter, then X and Y fill
  // the buffer; Enter moves the cursor to row 2.
  char line[5];
  EXPECT_EQ(conGets(line, sizeof line), line);
  EXPECT_STREQ(line, "BoXY");  // Z did not fit, the control key is not text
  EXPECT_EQ(ch(1, 1), 'B');
  EXPECT_EQ(ch(1, 3), 'X');
  EXPECT_EQ(ch(1, 4), 'Y');
  EXPECT_EQ(video(0x03).x.dx, 0x0100);
}

TEST_F(VideoBiosTest, LineInputEndsWithTheInput) {
  // Runs in a child process, so the closed input cannot reach the shared console of the other
  // tests. The text typed before the end comes back as a line first, and only the next call
  // returns null.
  EXPECT_EXIT(
      {
        machine.console->type("ab");
        machine.console->closeWhenDry();
        char line[10];
        bool partial = conGets(line, sizeof line) == line && std::string(line) == "ab";
        bool none = conGets(line, sizeof line) == nullptr;
        std::_Exit(partial && none ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(VideoBiosTest, TranscriptStartsAtTheLastModeSet) {
  EXPECT_EXIT(
      {
        pc::setProcessExit([](int code) {
          // EXPECT_EXIT matches the child's stderr, so the transcript is written there. The
          // anchored pattern fails if "before " is still in it.
          std::fputs(machine.console->closedTranscript.c_str(), stderr);
          std::_Exit(code);
        });
        conPuts("before ");
        video(0x00, 3);
        conPuts("after\n");
        rtExit(1);
      },
      ::testing::ExitedWithCode(1), "^after\n$");
}

}  // namespace
