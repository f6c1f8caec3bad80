// The RIP byte parser, the command table's checks, base-36 numbers, the key
// queue and scene files.
#include <fstream>

#include "rip/rip_file_name.h"
#include "tests/unit/rip_fixture.h"

namespace {

using riptest::RipTest;
using riptest::pixel;

// Follows bytes from the wire to the commands they run, first through the number decoder and the
// file name check alone, then through a started emulator. The draw colour begins at 7, so a c
// command that ran shows as 14 or 15 and one that was dropped leaves 7. The cursor column tells
// how many bytes were taken as text. Scene files are written in binary mode, which keeps their CR
// LF unchanged, into the directory that serves as drive C, where the emulator looks for them.
void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(std::filesystem::path(riptest::cDrive) / name, std::ios::binary) << bytes;
}

TEST(RipBase36, DigitsAndLetters) {
  struct Case {
    const char* text;
    int n;
    int32_t value;
  } cases[] = {
      {"0F", 2, 15}, {"ZZ", 2, 1295}, {"zz", 2, 1295}, {"10", 2, 36}, {"Z", 1, 35},
      {"ZZZZ", 4, 1679615}, {"#", 1, '#' - 48}, {"0#", 2, '#' - 48},
  };
  // Bytes are not checked for being digits: "#" counts as its code minus 48, so 35 - 48 = -13, and
  // "0#" gives the same.
  for (const Case& c : cases) EXPECT_EQ(decodeBase36(c.text, c.n), c.value) << c.text;
  // 1679615 needs more than 16 bits. The cast keeps the low 16, 41215, which reads as -24321.
  EXPECT_EQ(int16_t(decodeBase36("ZZZZ", 4)), int16_t(1679615 & 0xFFFF));
}

TEST(RipFileNames, OnlyPlainNames) {
  EXPECT_TRUE(ripPlainFileName("SCENE.RIP"));
  EXPECT_TRUE(ripPlainFileName("BUTTON"));
  for (const char* bad : {"", "..", "..\\X.RIP", "SUB\\X.RIP", "SUB/X.RIP", "C:X.RIP", "A..B"})
    EXPECT_FALSE(ripPlainFileName(bad)) << bad;
}

TEST_F(RipTest, BangInsideALineIsText) {
  feed("a!");
  EXPECT_EQ(state().ripMode(), 0);
  EXPECT_EQ(state().curCol(), 2);
  // The glyph of "!" is in cell 1: some pixel of it is lit.
  bool lit = false;
  for (int y = 0; y < 7; ++y)
    for (int x = 8; x < 16; ++x) lit = lit || pixel(x, y) == 7;
  EXPECT_TRUE(lit);
}

TEST_F(RipTest, LastCommandRunsAtLineFeed) {
  rip("!|c0F|X0A0A");
  EXPECT_EQ(pixel(10, 10), 15);
  EXPECT_EQ(state().ripMode(), 0);
  EXPECT_EQ(state().atLineStart(), 1);
}

TEST_F(RipTest, ExampleLineRunsEachCommandAtItsBar) {
  rip("!|LHC14HC75|c0F|XHC75");
  pc::Canvas ref = riptest::referenceCanvas();
  int x = decodeBase36("HC", 2), y0 = decodeBase36("14", 2), y1 = decodeBase36("75", 2);
  // Colour 7, because L runs at its bar, before c0F takes effect. Only the pixel on the line's
  // lower end, at (624,257), is 15.
  ref.line(x, y0, x, y1);
  ref.putPixel(x, y1, 15);
  EXPECT_EQ(riptest::firstDifference(ref), "");
}

TEST_F(RipTest, EmptyLineRunsNothing) {
  rip("!|");
  EXPECT_EQ(state().ripMode(), 0);
  EXPECT_EQ(riptest::firstDifference(riptest::referenceCanvas()), "");
}

TEST_F(RipTest, BackslashNewlineContinuesTheCommand) {
  emu->lineStart();
  // The two halves join to L00000A00, a line from (0,0) to (10,0).
  feed("!|L0000\\\r\n0A00\r\n");
  pc::Canvas ref = riptest::referenceCanvas();
  ref.line(0, 0, 10, 0);
  EXPECT_EQ(riptest::firstDifference(ref), "");
}

TEST_F(RipTest, EscapedCharactersAreLiteral) {
  rip("!|@0000a\\|b\\\\c\\!d");
  pc::Canvas ref = riptest::referenceCanvas();
  ref.outTextXY(0, 0, "a|b\\c!d");
  EXPECT_EQ(riptest::firstDifference(ref), "");
}

TEST_F(RipTest, WrongLengthsAreIgnored) {
  // c needs exactly two digits and X exactly four; one too few or too many drops the command. In
  // the third line the second "!" is an ordinary byte, so the command is "c0F!" and too long.
  for (const char* line : {"!|c0", "!|c00F", "!|c0F!|", "!|X0A0", "!|X0A0A0"}) {
    rip(line);
    EXPECT_EQ(state().drawColor(), 7) << line;
  }
  EXPECT_EQ(riptest::firstDifference(riptest::referenceCanvas()), "");
}

TEST_F(RipTest, UnknownLevelsAndCommandsDoNothing) {
  rip("!|2X0A0A|9L00000A0A|l0200000A0A|1D0000000000|1|N0A0A|d0F");
  EXPECT_EQ(state().drawColor(), 7);
  EXPECT_EQ(riptest::firstDifference(riptest::referenceCanvas()), "");
}

TEST_F(RipTest, OverlongCommandIsDropped) {
  rip("!|c" + std::string(2000, '0') + "|c0F");
  EXPECT_EQ(state().drawColor(), 15);
  // 1023 characters still fit.
  rip("!|@0000" + std::string(1018, 'x'));
  // "@0000" and 1018 letters make exactly 1023 bytes. The colour is 15 from the line before.
  EXPECT_EQ(pixel(2, 3), 15);
}

TEST_F(RipTest, KeyQueueWrapsAndOverruns) {
  for (int i = 0; i < 1000; ++i) emu->pushKey(int16_t('a' + i % 26));
  EXPECT_EQ(queued().size(), 1000u);
  emu->pushKey('x');
  emu->pushKey('y');
  emu->pushKey(int16_t(200));
  EXPECT_EQ(queued(), std::string("xy\xC8"));
  // As many keys as the ring has places bring the write index round to the read index, which looks
  // the same as an empty queue.
  for (int i = 0; i < 1024; ++i) emu->pushKey('k');
  EXPECT_EQ(emu->keyReady(), 0);
}

TEST_F(RipTest, MissingSceneLeavesTheRestAsText) {
  emu->lineStart();
  // Fed without a line end, which would move the cursor away from the column checked below.
  feed("!|1R00000000NOFILE.RIP|c0F");
  EXPECT_EQ(state().drawColor(), 7);
  EXPECT_EQ(state().ripMode(), 0);
  EXPECT_EQ(state().curCol(), 3);  // "c0F", after the bar that ran the command
}

TEST_F(RipTest, ScenePlaysThroughTheParser) {
  writeFile("SCENE.RIP", "!|c0E|X0505\r\n");
  rip("!|1R00000000SCENE.RIP");
  EXPECT_EQ(state().drawColor(), 14);
  EXPECT_EQ(pixel(5, 5), 14);
}

TEST_F(RipTest, SceneThatPlaysItselfStopsAtEightDeep) {
  // The file calls itself before its "A", so each level that opened prints one "A" once the deeper
  // one returns. Eight letters mean eight levels.
  writeFile("SELF.RIP", "!|1R00000000SELF.RIP\r\nA");
  rip("!|1R00000000SELF.RIP");
  EXPECT_EQ(state().curCol(), 8);
}

TEST_F(RipTest, SceneOutsideTheCurrentDirectoryIsRefused) {
  std::filesystem::create_directories(std::filesystem::path(riptest::cDrive) / "SUB");
  writeFile("SUB/S.RIP", "!|c0E\r\n");
  // The parser turns the doubled backslash into one, giving SUB\S.RIP. That file exists, so it is
  // the name that gets refused.
  rip("!|1R00000000SUB\\\\S.RIP");
  EXPECT_EQ(state().drawColor(), 7);
}

TEST_F(RipTest, LineStartAndLineMiddle) {
  emu->lineMiddle();
  feed("!|c0F\r\n");
  EXPECT_EQ(state().drawColor(), 7);  // shown as text
  emu->lineStart();
  feed("!|c0F\r\n");
  EXPECT_EQ(state().drawColor(), 15);
  EXPECT_EQ(emu->kind(), 2);
}

TEST_F(RipTest, BangAtLineStartDropsAnAnsiSequence) {
  feed("\x1b[1");
  EXPECT_TRUE(state().inAnsiSequence());
  emu->lineStart();
  feed("!|c0F\r\n");
  EXPECT_EQ(state().drawColor(), 15);
  // Had the sequence still been open, "m" would have ended it and the cursor would not have moved.
  feed("m");
  EXPECT_EQ(state().curCol(), 1);  // "m" is plain text now
}

}  // namespace
