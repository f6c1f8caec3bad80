// CON's copy on standard error: UTF-8 under a UTF-8 locale, raw otherwise.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/host.h"
#include "pc/con.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

// Sends CON's copy to a temporary file while one text is printed, then returns the bytes that
// landed there. A null text function selects the raw copy.
std::string copied(pc::ConCopyText text, const char* con) {
  std::FILE* file = std::tmpfile();
  pc::setConCopy(file, text);
  conPuts(con);
  // The copy is detached before the file is closed, or later CON output would go to a dead stream.
  pc::setConCopy(nullptr);
  std::string s;
  // C requires a reposition between writing and reading one stream; the rewind does this and goes
  // back to the first byte.
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) s.push_back(char(c));
  std::fclose(file);
  return s;
}

class ConCopyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim::bootMachine(); }
};

// Bell, newline, carriage return, backspace and tab stay control bytes. Other low codes turn into
// their glyphs: 0x01 is a face and 0x1B an arrow, so an escape sequence reaches the terminal as
// plain text.
TEST_F(ConCopyTest, Utf8CopyShowsTheGlyphsAndKeepsTheControls) {
  struct {
    const char* con;
    const char* copy;
  } cases[] = {
      {"\xfe ERROR: Invalid BBS type X!\a\a\n", "\u25a0 ERROR: Invalid BBS type X!\a\a\n"},
      {"\xc9\xcd\xbb\n\xba \xba\n\xc8\xcd\xbc\n", "\u2554\u2550\u2557\n\u2551 \u2551\n\u255a\u2550\u255d\n"},
      {"caf\x82 \x01\x1b[0m\r\b\t", "caf\u00e9 \u263a\u2190[0m\r\b\t"},
  };
  for (auto& c : cases) EXPECT_EQ(copied(host::conCopyUtf8, c.con), c.copy) << c.con;
}

TEST_F(ConCopyTest, RawCopyIsTheDoorsBytes) {
  EXPECT_EQ(copied(nullptr, "\xfe ERROR\a\a\n\xc9\xcd"), "\xfe ERROR\a\a\n\xc9\xcd");
}

// The first variable that is set decides, in the order LC_ALL, LC_CTYPE, LANG. In the second row
// LC_ALL is C, so the UTF-8 in LANG does not count.
TEST(ConCopyLocaleTest, Utf8WhenTheLocaleSaysSo) {
  struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {"C", nullptr, "C.UTF-8", false},
      {nullptr, "C.UTF-8", "C", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", true},  // not installed here; the reader's still is
      {"xx_NOWHERE.ISO-8859-1", nullptr, nullptr, false},
  };
  for (auto& c : cases) {
    for (auto [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}}) {
      // The environment belongs to the whole process, so a null entry has to be unset or the row
      // before would still show through.
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    EXPECT_EQ(host::utf8Locale(), c.utf8) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-")
                                          << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
