/*
 * Sorts incoming bytes into text and RIP commands, and decodes base-36 numbers. feed gathers a
 * command in buffer_; on kCommand or kLineEnd the caller fetches it with take, and after kLineEnd
 * also calls leave, as feed does not end the command line itself.
 */
#include "rip/rip_command_parser.h"

#include <cstring>

int32_t decodeBase36(const char* text, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    uint8_t c = uint8_t(text[i]);
    int digit;
    if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z')
      digit = c - 'a' + 10;
    else
      digit = c - '0';
    // Unsigned arithmetic wraps on long input; "1A" gives 1 * 36 + 10 = 46.
    value = value * 36 + uint32_t(digit);
  }
  return int32_t(value);
}

void RipCommandParser::enter() {
  discard();
  escapePending_ = false;
  inCommandLine_ = true;
}

RipCommandParser::Step RipCommandParser::feed(uint8_t b, bool atLineStart) {
  if (!inCommandLine_) {
    if (b != '!' || !atLineStart) return Step::kText;
    enter();
    return Step::kBegin;
  }
  if (escapePending_) {
    // A CR keeps the escape pending, so backslash, CR, LF joins lines just as backslash, LF does.
    if (b == '\r') return Step::kHeld;
    escapePending_ = false;
    if (b == '\n') return Step::kHeld;
  } else if (b == '\\') {
    escapePending_ = true;
    return Step::kHeld;
  } else if (b == '|') {
    return Step::kCommand;
  } else if (b == '\r') {
    return Step::kHeld;
  } else if (b == '\n') {
    return Step::kLineEnd;
  }
  // One byte stays free for the terminator; a longer command is dropped whole.
  if (length_ < kRipCommandSize - 1)
    buffer_[length_++] = char(b);
  else
    overflow_ = true;
  return Step::kHeld;
}

int16_t RipCommandParser::take(char (&command)[kRipCommandSize]) {
  int16_t length = length_;
  bool overflow = overflow_;
  // This resets the length and the flag but not buffer_, whose bytes are copied below.
  discard();
  if (length == 0 || overflow) return 0;
  std::memcpy(command, buffer_, size_t(length));
  command[length] = '\0';
  return length;
}
