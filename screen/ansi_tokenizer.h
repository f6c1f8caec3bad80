// The ANSI escape-sequence tokenizer both local emulators share: bytes in;
// text, control bytes, lone escapes and CSI sequences with their parameters
// out, each to a handler that gives them their meaning.
#pragma once

#include <cstdint>

// Reads a run of decimal digits at text, advancing text past them: their
// value modulo 65536, as a 16-bit register accumulates it, 0 when there are
// none. *wide, when asked for, tells whether the whole value reached 65536.
inline int16_t ansiNumber(const char*& text, bool* wide = nullptr) {
  uint32_t n = 0, reached = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + uint32_t(*p - '0');
    reached |= n >> 16;
    n &= 0xFFFF;
  }
  text = p;
  if (wide) *wide = reached != 0;
  return int16_t(n);
}

// One parameter of a sequence, for each emulator to wrap or clamp its way.
struct CsiNumber {
  uint16_t low = 0;    // the value modulo 65536
  bool wide = false;   // the value is 65536 or more
  bool given = false;  // at least one digit
  uint16_t atMost(uint16_t limit) const { return wide || low > limit ? limit : low; }
};

// The parameters of one sequence, read in order: numbers separated by ";",
// an empty place reading as 0.
class CsiParams {
 public:
  explicit CsiParams(const char* text) : at_(text) {}
  CsiNumber next() {
    const char* from = at_;
    CsiNumber n;
    n.low = uint16_t(ansiNumber(at_, &n.wide));
    n.given = at_ != from;
    more_ = *at_ == ';';
    if (more_) ++at_;
    return n;
  }
  // A ";" followed the number next() read last.
  bool more() const { return more_; }

 private:
  const char* at_;
  bool more_ = false;
};

// kLongest is the most bytes a sequence may hold, ESC and "[" included: a
// parameter byte beyond it drops the sequence and is itself discarded. A
// final byte is acted on however full the sequence is.
//
// The handler receives:
//   text(c)        a byte outside sequences: not ESC, not a control byte
//   control(c)     a byte below 32 other than ESC, or DEL (127)
//   escape(c)      ESC followed by c, which is not "["
//   csi(c)         ESC [ and the final byte c, without parameters
//   csi(c, params) ESC [, digits and ";" (the first a digit), then the final c
// The tokenizer is back outside any sequence before it calls the handler,
// so the handler may feed it again.
template <int kLongest>
class AnsiTokenizer {
  static_assert(kLongest >= 3 && kLongest < 32767);

 public:
  template <class Handler>
  void feed(uint8_t c, Handler& handler) {
    // Text, and the parameters of colour strings, are nearly every byte of
    // a screen: they are decided first.
    if (length_ == 0) {
      if (c >= 32 && c != 127) return handler.text(c);
      if (c == kEsc) length_ = 1;
      else handler.control(c);
      return;
    }
    if (length_ >= 3 && (isDigit(c) || c == ';')) {
      if (length_ >= kLongest) length_ = 0;
      else params_[length_++ - 2] = char(c);
      return;
    }
    sequenceByte(c, handler);
  }

  // A sequence has begun and not yet ended.
  bool inSequence() const { return length_ != 0; }
  void drop() { length_ = 0; }

 private:
  static constexpr uint8_t kEsc = 27;
  static bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

  // The bytes that change the state of a sequence: the bracket, the first
  // byte after it and the final byte.
  template <class Handler>
  [[gnu::noinline]] void sequenceByte(uint8_t c, Handler& handler) {
    if (length_ == 1) {
      if (c == '[') {
        length_ = 2;
      } else {
        length_ = 0;
        handler.escape(c);
      }
      return;
    }
    if (length_ == 2) {
      if (isDigit(c)) {
        params_[0] = char(c);
        length_ = 3;
      } else {
        length_ = 0;
        handler.csi(c);
      }
      return;
    }
    params_[length_ - 2] = '\0';
    length_ = 0;
    CsiParams params(params_);
    handler.csi(c, params);
  }

  // Bytes of the sequence so far, which is also the state: 0 outside one,
  // 1 after ESC, 2 after ESC [, 3 or more with parameters.
  int16_t length_ = 0;
  char params_[kLongest - 1] = {};  // the parameter bytes and a terminator
};
