/*
 * Checks the translation of terminal input into BIOS key codes and of code page 437 bytes into
 * Unicode. Decoder tests feed raw bytes to a fresh KeyDecoder and drain its keys; since an escape
 * can begin a longer sequence, they also cover when it is held back and when a flush releases it.
 * One test changes the process locale and restores it before judging the result. The glyph tests
 * call the conversion functions directly.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/key_decoder.h"
#include "tests/support/sim.h"

namespace {

std::vector<uint16_t> decode(const std::string& bytes, bool flush = true) {
  host::KeyDecoder d;
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Says that no more bytes are coming. Without it a lone escape would stay pending as the
  // possible start of a sequence, and the "lone escape" case would yield no key.
  if (flush) d.flushPending();
  std::vector<uint16_t> keys;
  for (uint16_t k; d.next(k);) keys.push_back(k);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<uint16_t> keys;
};

TEST(KeyDecoder, TerminalSequencesBecomeBiosKeys) {
  // Special keys carry the scan code in the high byte, while plain characters have zero there.
  // UTF-8 input becomes its code page 437 byte, so U+2550 gives 205; a character with no such byte
  // is dropped and decoding goes on with the next. The split literals stop the hex escape from
  // swallowing a following d, D or 1.
  const Case cases[] = {
      {"letters", "aZ", {'a', 'Z'}},
      {"enter", "\r", {0x1C0D}},
      {"backspace as DEL", "\x7f", {0x0E08}},
      {"tab", "\t", {0x0F09}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"vt220 F1 F5", "\x1b[11~\x1b[15~", {0x3B00, 0x3F00}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"linux console F1 F5", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"application arrows", "\x1bOA\x1bOD", {0x4800, 0x4B00}},
      {"home end forms", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1b[7~\x1b[8~",
       {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4700, 0x4F00}},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"modified arrow", "\x1b[1;5A", {0x4800}},
      {"alt letters", "\x1b" "d\x1b" "D\x1bx", {0x2000, 0x2000, 0x2D00}},
      {"alt digit", "\x1b" "1", {0x7800}},
      {"lone escape", "\x1b", {0x011B}},
      {"escape escape", "\x1b\x1b", {0x011B, 0x011B}},
      {"utf-8 box drawing", "\xe2\x95\x90", {205}},
      {"utf-8 with no PC glyph", "\xe2\x82\xac" "a", {'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// Nothing is flushed here, so the first two bytes must be kept across feeds. Together with "21~"
// they form F10, 0x4400.
TEST(KeyDecoder, WaitsForTheRestOfASplitSequence) {
  host::KeyDecoder d;
  d.feed(reinterpret_cast<const uint8_t*>("\x1b["), 2);
  uint16_t k;
  EXPECT_FALSE(d.next(k));
  d.feed(reinterpret_cast<const uint8_t*>("21~"), 3);
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k, 0x4400);
}

// A terminal's Alt+letter is ESC and an ASCII letter; in an 8-bit locale,
// where the C library calls 0xC9 a letter too, ESC 0xC9 is still Esc and a
// byte that is no key.
TEST(KeyDecoder, AltTakesAsciiLettersWhateverTheLocale) {
  std::string dir = sim::makeTempDir();
  std::string make = "localedef -i fr_FR -f ISO-8859-1 " + dir + "/fr_FR.ISO-8859-1 >/dev/null 2>&1";
  bool made = std::system(make.c_str()) == 0;
  setenv("LOCPATH", dir.c_str(), 1);
  bool latin1 = made && std::setlocale(LC_CTYPE, "fr_FR.ISO-8859-1") != nullptr;
  std::vector<uint16_t> keys = decode("\x1b\xc9");
  // The locale, the variable and the directory are put back before the skip or the check, since
  // GTEST_SKIP returns at once and would leave them to later tests.
  std::setlocale(LC_CTYPE, "C");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  if (!latin1) GTEST_SKIP() << "no ISO-8859-1 locale can be made here (localedef, locale sources)";
  EXPECT_EQ(keys, std::vector<uint16_t>{0x011B});
}

TEST(Cp437, EveryByteHasAGlyph) {
  EXPECT_STREQ(host::cp437ToUtf8(1), "\u263A");
  EXPECT_STREQ(host::cp437ToUtf8(127), "\u2302");
  EXPECT_STREQ(host::cp437ToUtf8(205), "\u2550");
  EXPECT_STREQ(host::cp437ToUtf8(0xFE), "\u25A0");
  EXPECT_STREQ(host::cp437ToUtf8('A'), "A");
  for (int c = 1; c < 256; ++c) EXPECT_NE(host::cp437ToUnicode(uint8_t(c)), U'\0') << c;
}

// Here bells are dropped and a newline becomes a carriage return and a newline.
TEST(Cp437, ConTextBecomesUtf8LinesWithoutBells) {
  EXPECT_EQ(host::conTextToUtf8("\xfe ERROR: x!\a\a\n"), "\u25A0 ERROR: x!\r\n");
}

}  // namespace
