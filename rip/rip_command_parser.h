// The byte parser that separates RIP command lines from text: "!" at the
// start of a line begins one, "|" ends each command in it and the line end
// ends the last. "\" makes the next byte part of the command, and before a
// line end joins the line to the next.
#pragma once

#include <cstdint>

inline constexpr int kRipCommandSize = 1024;

// The value of n base-36 digits of a command's parameters, accumulated in 32 bits.
int32_t decodeBase36(const char* text, int n);

class RipCommandParser {
 public:
  enum class Step : uint8_t {
    kText,     // the byte is text, outside a command line
    kBegin,    // "!" began a command line
    kHeld,     // the byte is part of the command, or dropped
    kCommand,  // "|" ended a command
    kLineEnd,  // the line end ended a command and the command line
  };

  Step feed(uint8_t b, bool atLineStart);

  // Hands over the command gathered since the last take, NUL-terminated, and
  // starts the next: its length, or 0 when there is none or it outgrew the
  // buffer.
  int16_t take(char (&command)[kRipCommandSize]);

  bool inCommandLine() const { return inCommandLine_; }
  // A command line goes on without a "!", as after a command that showed
  // text; or stops before its line end, as for a scene file.
  void enter();
  void leave() { inCommandLine_ = false; }
  // Drops the command gathered so far; a command that outgrew the buffer
  // stays dropped to its end.
  void forget() { length_ = 0; }
  // Drops the command gathered so far and any overflow.
  void discard() {
    length_ = 0;
    overflow_ = false;
  }
  int16_t length() const { return length_; }

 private:
  bool inCommandLine_ = false;
  bool escapePending_ = false;
  bool overflow_ = false;
  int16_t length_ = 0;
  char buffer_[kRipCommandSize] = {};
};
