// Mouse regions and the buttons that make them: the table "1M" and "1U" fill
// and "1K" empties, the button style "1B" sets, and which region a click or
// a hot key picks.
#pragma once

#include <cstdint>
#include <memory>

// Indexes of the button style numbers, in the order "1B" gives them.
enum : int {
  kStyleWidth, kStyleHeight, kStyleOrient, kStyleFlags, kStyleBevel, kStyleLabel, kStyleShadow, kStyleBright,
  kStyleDark, kStyleSurface, kStyleGroup, kStyleFlags2, kStyleUnderline, kStyleCorner,
};

// A button as "1U" makes it; drawn by drawButton, kept by a mouse region.
struct RipButton {
  int16_t style[14] = {};
  int16_t outerX0 = 0, outerY0 = 0, outerX1 = 0, outerY1 = 0;
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int16_t hotkey = 0;
  int16_t state = 0;  // bit 0 selected, bit 1 default (Enter)
  char icon[81] = {};
  char label[81] = {};
  char host[81] = {};
};

struct RipRegion {
  std::unique_ptr<RipButton> button;  // none for "1M"
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int16_t invert = 0;
  int16_t reset = 0;
  std::unique_ptr<char[]> host;
};

inline constexpr int kRipMaxRegions = 128;

// ASCII letters in upper case, as hot keys and "^" codes take them.
inline int16_t ripUpper(int16_t c) { return c >= 'a' && c <= 'z' ? int16_t(c - 32) : c; }

class RipRegions {
 public:
  // The style "1B" gives: its parameter text, 36 base-36 digits.
  void setButtonStyle(const char* p);
  const int16_t (&buttonStyle() const)[14] { return buttonStyle_; }

  bool full() const { return count_ >= kRipMaxRegions; }
  // The next free region, which the caller fills in; only when not full.
  RipRegion& add() { return regions_[count_++]; }
  void clear();
  // Forgets the regions without freeing them, as a fresh start does.
  void forget() { count_ = 0; }

  int16_t count() const { return count_; }
  RipRegion& operator[](int16_t i) { return regions_[i]; }
  const RipRegion& operator[](int16_t i) const { return regions_[i]; }

  // The first region holding the point, or -1.
  int16_t at(int16_t x, int16_t y) const;
  // The first button that key activates, or -1: a hot key of 255 takes any
  // key, a default button Enter too; letters match in either case, and key
  // code 0 (no key) matches nothing.
  int16_t hotKey(int16_t key) const;

 private:
  int16_t buttonStyle_[14] = {};
  int16_t count_ = 0;
  RipRegion regions_[kRipMaxRegions] = {};
};
