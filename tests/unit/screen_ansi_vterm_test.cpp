// Our ANSI emulator against libvterm on the same streams: the same glyphs
// and colours in every cell of the 80 x 23 text area, and the same cursor.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "host/cp437.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "screen/emulator.h"
#include "screen/screen.h"
#include "tests/support/sim.h"
#include "tests/unit/screen_ansi_corpus.h"

namespace {

class Reference {
 public:
  Reference() : vt_(vterm_new(23, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Reference() { vterm_free(vt_); }

  // What an xterm is sent for a PC stream: the same bytes, each glyph of the
  // upper half as its UTF-8.
  void write(const std::string& cp437) {
    std::string utf8;
    for (unsigned char c : cp437) {
      if (c < 0x80) utf8.push_back(char(c));
      else utf8 += host::cp437ToUtf8(c);
    }
    vterm_input_write(vt_, utf8.data(), utf8.size());
  }

  // Glyph, and the PC's foreground (bold as bright) and background (blink
  // as bit 3); libvterm numbers colours the ANSI way.
  void cell(int row, int col, char32_t& glyph, int& fg, int& bg) const {
    static constexpr int pcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    glyph = cell.chars[0] ? char32_t(cell.chars[0]) : U' ';
    fg = VTERM_COLOR_IS_INDEXED(&cell.fg) ? pcColor[cell.fg.indexed.idx & 7] | (cell.fg.indexed.idx & 8) : 7;
    bg = VTERM_COLOR_IS_INDEXED(&cell.bg) ? pcColor[cell.bg.indexed.idx & 7] | (cell.bg.indexed.idx & 8) : 0;
    if (cell.attrs.bold) fg |= 8;
    if (cell.attrs.blink) bg |= 8;
  }

  void cursor(int& row, int& col) const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    row = pos.row + 1;
    col = pos.col + 1;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

class AnsiVtermTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim::bootMachine();
    pc::bootVideo();
    scrInit();
  }
};

class AnsiVtermCorpusTest : public AnsiVtermTest, public ::testing::WithParamInterface<uint32_t> {};

// Stops at the first cell that differs, with enough to find it.
::testing::AssertionResult sameScreen(const Reference& ref, size_t offset) {
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 80; ++c) {
      char32_t glyph;
      int fg, bg;
      ref.cell(r, c, glyph, fg, bg);
      uint8_t ch = peekb(0xB800, uint16_t((r - 1) * 160 + (c - 1) * 2));
      uint8_t attr = peekb(0xB800, uint16_t((r - 1) * 160 + (c - 1) * 2 + 1));
      if (host::cp437ToUnicode(ch) != glyph && !(ch == 0 && glyph == U' '))
        return ::testing::AssertionFailure() << "glyph at " << r << "," << c << " after byte " << offset << ": ours "
                                             << int(ch) << ", libvterm U+" << std::hex << uint32_t(glyph) << std::dec;
      if ((attr & 15) != fg || (attr >> 4) != bg)
        return ::testing::AssertionFailure() << "colours at " << r << "," << c << " after byte " << offset
                                             << ": ours " << (attr & 15) << "/" << (attr >> 4) << ", libvterm "
                                             << fg << "/" << bg;
    }
  int row, col;
  ref.cursor(row, col);
  if (row != cursorRow() || col != cursorCol())
    return ::testing::AssertionFailure() << "cursor after byte " << offset << ": ours " << cursorRow() << ","
                                         << cursorCol() << ", libvterm " << row << "," << col;
  return ::testing::AssertionSuccess();
}

TEST_P(AnsiVtermCorpusTest, SameCellsAsLibvterm) {
  TDANSIEMULATORCLASS emulator;
  Reference ref;
  corpus::Generator generator(GetParam(), 0x80);
  std::string stream = generator.make(40000);
  size_t done = 0;
  for (size_t end : generator.ends) {
    if (end - done < 500 && end != stream.size()) continue;
    std::string chunk = stream.substr(done, end - done);
    for (unsigned char c : chunk) emulator.putChar(int16_t(c));
    ref.write(chunk);
    done = end;
    ASSERT_TRUE(sameScreen(ref, done));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnsiVtermCorpusTest, ::testing::Values(1u, 2u, 3u, 42u, 2026u));

TEST_F(AnsiVtermTest, DoorSequences) {
  // The title screen's kind of output: frame, colours, positions, a clear.
  // (A tab writes spaces in the current colours here but only moves an
  // xterm's cursor, so it comes after grey on black.)
  TDANSIEMULATORCLASS emulator;
  Reference ref;
  std::string stream = corpus::sgr(7) + "\x1b[2J\x1b[H" + corpus::sgr(0x1F) + "\xc9\xcd\xcd\xbb\r\n" +
                       corpus::sgr(0x8E) + "\xba" + corpus::sgr(0x4F) + "Hi\xba\r\n\x1b[5;10H" +
                       corpus::sgr(0x0A) + "green" + corpus::sgr(7) + "\tx\x08y\x1b[3A\x1b[2Cz" + corpus::sgr(7) + "\x1b[K";
  for (unsigned char c : stream) emulator.putChar(int16_t(c));
  ref.write(stream);
  EXPECT_TRUE(sameScreen(ref, stream.size()));
}

}  // namespace
