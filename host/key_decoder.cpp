/*
 * Terminal bytes collect in pending_ and become BIOS key words that wait in keys_ until next()
 * takes them in order. decode() looks at the first pending byte and picks escape(), utf8() or
 * biosKeyForByte(); the first two return how many bytes they used, and 0 keeps the rest for a
 * later feed(). A lone ESC may be a key or the start of a sequence, so it stays pending until
 * another byte arrives or flushPending() settles it.
 */
#include "host/key_decoder.h"

#include <cctype>
#include <cstring>

#include "host/cp437.h"

namespace host {
namespace {

constexpr uint16_t scan(uint8_t s) { return uint16_t(s << 8); }

enum : uint8_t {
  kF1 = 0x3B, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86,
  kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
  kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53,
};

// Alt+letter scan codes, a-z.
constexpr uint8_t kAltLetter[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Final letter of CSI/SS3 sequences.
uint16_t letterKey(char c) {
  switch (c) {
    case 'A': return scan(kUp);
    case 'B': return scan(kDown);
    case 'C': return scan(kRight);
    case 'D': return scan(kLeft);
    case 'H': return scan(kHome);
    case 'F': return scan(kEnd);
    case 'P': return scan(kF1);
    case 'Q': return scan(kF1 + 1);
    case 'R': return scan(kF1 + 2);
    case 'S': return scan(kF1 + 3);
    default: return 0;
  }
}

// ESC [ n ~
uint16_t tildeKey(int n) {
  switch (n) {
    case 1: case 7: return scan(kHome);
    case 2: return scan(kIns);
    case 3: return scan(kDel);
    case 4: case 8: return scan(kEnd);
    case 5: return scan(kPgUp);
    case 6: return scan(kPgDn);
    case 11: case 12: case 13: case 14: case 15: return scan(uint8_t(kF1 + n - 11));
    // The numbering skips 16, so this range has its own base: 17 gives 0x3B + 5 = 0x40 (F6) and 21
    // gives 0x44 (F10).
    case 17: case 18: case 19: case 20: case 21: return scan(uint8_t(kF1 + 5 + n - 17));
    case 23: return scan(kF11);
    case 24: return scan(kF12);
    default: return 0;
  }
}

// ASCII letters only: in an 8-bit locale the C library's letters go past
// the table.
uint16_t altKey(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return scan(kAltLetter[c - 'a']);
  // Alt+1 to Alt+9 run from 0x78 to 0x80; 0 follows 9 at 0x81, so it needs its own line.
  if (c >= '1' && c <= '9') return scan(uint8_t(0x78 + c - '1'));
  if (c == '0') return scan(0x81);
  return 0;
}

}  // namespace

uint16_t biosKeyForByte(uint8_t c) {
  switch (c) {
    case 13: return scan(0x1C) | 13;
    case 8: case 127: return scan(0x0E) | 8;
    case 9: return scan(0x0F) | 9;
    case 27: return scan(0x01) | 27;
    default: return c;
  }
}

void KeyDecoder::feed(const uint8_t* data, size_t length) {
  pending_.append(reinterpret_cast<const char*>(data), length);
  decode(false);
}

void KeyDecoder::flushPending() { decode(true); }

bool KeyDecoder::next(uint16_t& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  return true;
}

void KeyDecoder::decode(bool final) {
  while (!pending_.empty()) {
    uint8_t c = uint8_t(pending_[0]);
    size_t used;
    if (c == 27) used = escape(final);
    else if (c >= 0x80) used = utf8(final);
    else {
      keys_.push_back(biosKeyForByte(c));
      used = 1;
    }
    // Only happens when final is false: with final set, both helpers use at least one byte, so the
    // loop empties pending_.
    if (used == 0) return;
    pending_.erase(0, used);
  }
}

size_t KeyDecoder::escape(bool final) {
  const std::string& p = pending_;
  if (p.size() == 1) {
    if (!final) return 0;
    keys_.push_back(biosKeyForByte(27));
    return 1;
  }
  uint8_t second = uint8_t(p[1]);
  if (second == '[' || second == 'O') {
    size_t i = 2;
    // Linux console F1-F5: ESC [ [ A..E
    if (second == '[' && i < p.size() && p[i] == '[') {
      // On a flush only the ESC is used up; the two brackets then come out as plain keys.
      if (i + 1 >= p.size()) return final ? (keys_.push_back(biosKeyForByte(27)), 1) : 0;
      char f = p[i + 1];
      if (f >= 'A' && f <= 'E') keys_.push_back(scan(uint8_t(kF1 + f - 'A')));
      return i + 2;
    }
    while (i < p.size() && (std::isdigit(uint8_t(p[i])) || p[i] == ';')) ++i;
    if (i >= p.size()) {
      if (!final) return 0;
      keys_.push_back(biosKeyForByte(27));  // an unfinished sequence: Esc, then its bytes
      return 1;
    }
    char f = p[i];
    uint16_t key = 0;
    // atoi stops at the semicolon, so a modifier is ignored: ESC [ 3 ; 5 ~ is read as 3, plain
    // Del.
    if (f == '~') key = tildeKey(std::atoi(p.c_str() + 2));
    else key = letterKey(f);
    if (key) keys_.push_back(key);
    else if (second == 'O' && i == 2) {
      // Not a known SS3 key: it was Alt+O and a key of its own.
      keys_.push_back(altKey('O'));
      // The third byte stays pending and is decoded on its own: ESC O x gives Alt+O, then x.
      return 2;
    }
    // An unknown sequence is swallowed whole, so its bytes do not show up as typed text.
    return i + 1;
  }
  if (uint16_t key = altKey(second)) {
    keys_.push_back(key);
    return 2;
  }
  // ESC then something else: both as keys.
  keys_.push_back(biosKeyForByte(27));
  // The second byte may open a sequence itself: ESC ESC [ A gives Esc, then Up.
  return 1;
}

size_t KeyDecoder::utf8(bool final) {
  const std::string& p = pending_;
  uint8_t lead = uint8_t(p[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1) return 1;  // a stray continuation byte
  if (p.size() < length) return final ? p.size() : 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9
  // gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t u = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) u = (u << 6) | (uint8_t(p[i]) & 0x3F);
  // A character with no match in the upper half of the code page is used up without producing a
  // key.
  for (int c = 128; c < 256; ++c)
    if (cp437ToUnicode(uint8_t(c)) == u) {
      keys_.push_back(uint16_t(c));
      break;
    }
  return length;
}

}  // namespace host
