// The escape-sequence tokenizer alone: what it hands its handler for text,
// control bytes, lone escapes and CSI sequences, the numbers it reads and the
// longest sequence it keeps.
#include <gtest/gtest.h>

#include <string>

#include "screen/ansi_tokenizer.h"

namespace {

// Writes each token as a word: t:A, c:7, e:x, csi:A, csi:m(1,22,-) with "-"
// for an empty place and "!" after a number that reached 65536.
struct Recorder {
  std::string log;
  void word(const std::string& w) { log += (log.empty() ? "" : " ") + w; }
  void text(uint8_t c) { word("t:" + std::to_string(c)); }
  void control(uint8_t c) { word("c:" + std::to_string(c)); }
  void escape(uint8_t c) { word("e:" + std::to_string(c)); }
  void csi(uint8_t c) { word("csi:" + std::to_string(c)); }
  void csi(uint8_t c, CsiParams& params) {
    std::string w = "csi:" + std::to_string(c) + "(";
    for (bool first = true;; first = false) {
      CsiNumber n = params.next();
      w += (first ? "" : ",") + (n.given ? std::to_string(n.low) + (n.wide ? "!" : "") : "-");
      if (!params.more()) break;
    }
    word(w + ")");
  }
};

template <int kLongest>
std::string tokens(const std::string& bytes) {
  AnsiTokenizer<kLongest> tokenizer;
  Recorder r;
  for (unsigned char c : bytes) tokenizer.feed(c, r);
  return r.log;
}

TEST(AnsiTokenizer, TokensOfAStream) {
  struct Case {
    const char* bytes;
    const char* tokens;
  } cases[] = {
      {"Ab\x07\x7f\xcd\x01\r\n", "t:65 t:98 c:7 c:127 t:205 c:1 c:13 c:10"},
      {"\x1bx", "e:120"},
      {"\x1b\x1b[", "e:27 t:91"},  // the tokenizer is outside a sequence after a lone ESC
      {"\x1b\t", "e:9"},
      {"\x1b[A", "csi:65"},
      {"\x1b[;1m", "csi:59 t:49 t:109"},  // parameters begin with a digit
      {"\x1b[?7h", "csi:63 t:55 t:104"},
      {"\x1b[1;22;333m", "csi:109(1,22,333)"},
      {"\x1b[5;H", "csi:72(5,-)"},
      {"\x1b[1;;3m", "csi:109(1,-,3)"},
      {"\x1b[007m", "csi:109(7)"},
      {"\x1b[1\n", "csi:10(1)"},  // any other byte is the final
      {"\x1b[65535A\x1b[65536A\x1b[70000A", "csi:65(65535) csi:65(0!) csi:65(4464!)"},
      {"\x1b[99999999999999999999B", "csi:66(65535!)"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens<255>(c.bytes), c.tokens) << c.bytes + 1;
}

// kLongest counts ESC and "[": eight bytes hold six parameter bytes.
TEST(AnsiTokenizer, LongestSequence) {
  EXPECT_EQ(tokens<8>("\x1b[12;456m"), "csi:109(12,456)");
  // The final byte of a full sequence is acted on; a seventh parameter byte
  // drops the sequence and is discarded, and what follows is text.
  EXPECT_EQ(tokens<8>("\x1b[12;4567m"), "t:109");
  EXPECT_EQ(tokens<8>("\x1b[12;45;;x"), "t:120");
}

TEST(AnsiTokenizer, NumbersWrapOrClamp) {
  CsiNumber small{.low = 300, .wide = false, .given = true}, huge{.low = 4464, .wide = true, .given = true};
  EXPECT_EQ(small.atMost(32767), 300);
  EXPECT_EQ(small.atMost(200), 200);
  EXPECT_EQ(huge.atMost(32767), 32767);
  bool wide = false;
  const char* text = "65536;";
  EXPECT_EQ(ansiNumber(text, &wide), 0);
  EXPECT_TRUE(wide);
  EXPECT_EQ(*text, ';');
}

// A handler may feed the tokenizer again from a token, as the text-mode
// emulator does when ESC follows ESC.
TEST(AnsiTokenizer, HandlerFeedsItAgain) {
  struct Refeeder : Recorder {
    AnsiTokenizer<255>* tokenizer;
    void escape(uint8_t c) {
      Recorder::escape(c);
      if (c == 27) tokenizer->feed(c, *this);
    }
  };
  AnsiTokenizer<255> tokenizer;
  Refeeder r;
  r.tokenizer = &tokenizer;
  for (unsigned char c : std::string("\x1b\x1b[C")) tokenizer.feed(c, r);
  EXPECT_EQ(r.log, "e:27 csi:67");
}

TEST(AnsiTokenizer, DropEndsASequence) {
  AnsiTokenizer<255> tokenizer;
  Recorder r;
  for (unsigned char c : std::string("\x1b[1")) tokenizer.feed(c, r);
  EXPECT_TRUE(tokenizer.inSequence());
  tokenizer.drop();
  EXPECT_FALSE(tokenizer.inSequence());
  tokenizer.feed('m', r);
  EXPECT_EQ(r.log, "t:109");
}

}  // namespace
