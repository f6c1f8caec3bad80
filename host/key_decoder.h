// Bytes from a terminal (xterm, the Linux console, rxvt) to BIOS key words,
// scan code << 8 | ASCII: F1-F12, Home, End, arrows, PgUp, PgDn, Ins, Del,
// Alt+letters and Alt+digits, and UTF-8 text as code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace host {

class KeyDecoder {
 public:
  void feed(const uint8_t* data, size_t length);
  bool next(uint16_t& key);
  // No more bytes are coming for now: a lone ESC is the Esc key, and an
  // unfinished sequence is taken as the keys it holds.
  void flushPending();
  bool hasPending() const { return !pending_.empty(); }

 private:
  void decode(bool final);
  size_t escape(bool final);  // bytes used from pending_, 0 when more are needed
  size_t utf8(bool final);

  std::string pending_;
  std::deque<uint16_t> keys_;
};

// BIOS key word of a plain byte (Enter, Backspace, Tab, Esc get their scan codes).
uint16_t biosKeyForByte(uint8_t c);

}  // namespace host
