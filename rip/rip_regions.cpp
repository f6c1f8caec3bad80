/*
 * Reads the button style numbers and finds the region for a click or a key. Both searches go in
 * order of creation, so the first region made wins an overlap.
 */
#include "rip/rip_regions.h"

#include "rip/rip_command_parser.h"

void RipRegions::setButtonStyle(const char* p) {
  // Thirty digits in all; the last six of the 36 are not read.
  static const int kDigits[14] = {2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int i = 0; i < 14; ++i) {
    buttonStyle_[i] = int16_t(decodeBase36(p, kDigits[i]));
    p += kDigits[i];
  }
}

void RipRegions::clear() {
  // Frees the button and host text.
  for (int16_t i = 0; i < count_; ++i) regions_[i] = RipRegion{};
  count_ = 0;
}

int16_t RipRegions::at(int16_t x, int16_t y) const {
  for (int16_t i = 0; i < count_; ++i) {
    const RipRegion& r = regions_[i];
    if (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1) return i;
  }
  return -1;
}

int16_t RipRegions::hotKey(int16_t key) const {
  if (key == 0) return -1;
  for (int16_t i = 0; i < count_; ++i) {
    const RipButton* b = regions_[i].button.get();
    if (b == nullptr) continue;
    if (b->hotkey == 255 || ((b->state & 2) && key == 13) || ripUpper(b->hotkey) == ripUpper(key)) return i;
  }
  return -1;
}
