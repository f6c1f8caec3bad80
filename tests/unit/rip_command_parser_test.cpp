// The command parser alone: which bytes are text, which end a command or the
// command line, the escapes and the longest command it keeps.
#include <gtest/gtest.h>

#include <string>

#include "rip/rip_command_parser.h"

namespace {

// Feeds bytes at the start of a line and writes what came of them: text as
// itself, each command taken as [command], "!" as "<" and the line end as ">".
std::string parse(RipCommandParser& parser, const std::string& bytes) {
  std::string log;
  bool atLineStart = true;
  for (unsigned char c : bytes) {
    char command[kRipCommandSize];
    switch (parser.feed(c, atLineStart)) {
      case RipCommandParser::Step::kText:
        log += char(c);
        atLineStart = c == '\n';
        break;
      case RipCommandParser::Step::kBegin:
        log += '<';
        break;
      case RipCommandParser::Step::kHeld:
        break;
      case RipCommandParser::Step::kCommand:
        if (parser.take(command) > 0) log += "[" + std::string(command) + "]";
        break;
      case RipCommandParser::Step::kLineEnd:
        if (parser.take(command) > 0) log += "[" + std::string(command) + "]";
        parser.leave();
        log += '>';
        atLineStart = true;
        break;
    }
  }
  return log;
}

TEST(RipCommandParser, CommandsAndText) {
  struct Case {
    const char* bytes;
    const char* log;
  } cases[] = {
      {"!|c0F|X0A0A\r\n", "<[c0F][X0A0A]>"},
      {"a!|c0F\n", "a!|c0F\n"},  // "!" inside a line is text
      {"!|c0F\nB", "<[c0F]>B"},
      {"\n!|L\\|\\\\|\n", "\n<[L|\\]>"},         // escaped bar and backslash
      {"!|T ab\\\r\ncd|\n", "<[T abcd]>"},      // "\" before the line end joins the lines
      {"!|T ab\\\ncd\n", "<[T abcd]>"},
      {"!||\n", "<>"},                          // empty commands are not handed over
      {"!\r|c\r0F\r\n", "<[c0F]>"},             // carriage returns are dropped
  };
  for (const Case& c : cases) {
    RipCommandParser parser;
    EXPECT_EQ(parse(parser, c.bytes), c.log) << c.bytes;
  }
}

// 1023 bytes fit beside the terminator; a longer command is dropped to its
// end and the next is taken.
TEST(RipCommandParser, LongestCommand) {
  RipCommandParser parser;
  std::string fits(kRipCommandSize - 1, 'x'), over(kRipCommandSize, 'x');
  EXPECT_EQ(parse(parser, "!|" + fits + "\n"), "<[" + fits + "]>");
  EXPECT_EQ(parse(parser, "!|" + over + "|c0F\n"), "<[c0F]>");
}

TEST(RipCommandParser, ForgetKeepsAnOverflowDiscardDropsIt) {
  std::string over(kRipCommandSize, 'x');
  char command[kRipCommandSize];
  RipCommandParser parser;
  parse(parser, "!|" + over);
  parser.forget();
  EXPECT_EQ(parser.length(), 0);
  parser.feed('c', false);
  EXPECT_EQ(parser.take(command), 0);
  parse(parser, over);
  parser.discard();
  parser.feed('c', false);
  EXPECT_EQ(parser.take(command), 1);
  EXPECT_STREQ(command, "c");
}

TEST(RipCommandParser, EnterAndLeave) {
  RipCommandParser parser;
  EXPECT_FALSE(parser.inCommandLine());
  parser.enter();
  EXPECT_TRUE(parser.inCommandLine());
  EXPECT_EQ(parser.feed('!', true), RipCommandParser::Step::kHeld);
  parser.leave();
  EXPECT_EQ(parser.feed('x', true), RipCommandParser::Step::kText);
}

}  // namespace
