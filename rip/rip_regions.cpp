// Mouse regions and buttons: the region table, the mouse driver, the hit
// test, hot keys and what an activated region does.
#include <cstring>
#include <memory>
#include <new>

#include "pc/dos.h"
#include "pc/graphics.h"
#include "rip/rip_emulator.h"

namespace {

enum : int16_t {
  kFlagClipboard = 1,
  kFlagInvert = 2,
  kFlagReset = 4,
  kFlagIcon = 128,
  kFlagMouse = 1024,
  kFlagHotIcons = 4096,
};

void mouseCall(uint16_t function, REGS& r) {
  r.x.ax = function;
  int86(0x33, &r, &r);
}

int16_t upper(int16_t c) { return c >= 'a' && c <= 'z' ? int16_t(c - 32) : c; }

// Bounded copy of n characters into an 81-byte field.
void copyField(char (&field)[81], const char* text, size_t n) {
  if (n > 80) n = 80;
  std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

void RIPEMULATORCLASS::inputBegin() {
  if (!mousePresent) return;
  REGS r{};
  mouseCall(1, r);
}

void RIPEMULATORCLASS::inputEnd() {
  if (!mousePresent) return;
  REGS r{};
  mouseCall(2, r);
}

void RIPEMULATORCLASS::pollMouse() {
  mouseY = mouseX = leftDown = rightDown = middleDown = 0;
  if (!mousePresent) return;
  REGS r{};
  mouseCall(3, r);
  leftDown = r.x.bx & 1;
  rightDown = (r.x.bx >> 1) & 1;
  middleDown = (r.x.bx >> 2) & 1;
  mouseX = int16_t(r.x.cx);
  mouseY = int16_t(r.x.dx);
}

// HLT between polls: the machine idles until its next event (a timer tick,
// the mouse, the line) instead of spinning on the mouse driver.
void RIPEMULATORCLASS::waitLeftUp() {
  for (;;) {
    pollMouse();
    if (!leftDown) return;
    cpuHalt(0x90, 0x90);
  }
}

void RIPEMULATORCLASS::killRegions() {
  for (int16_t i = 0; i < regionCount; ++i) {
    regions[i] = RipRegion{};
  }
  regionCount = 0;
  keyWrite = keyRead = 0;
}

void RIPEMULATORCLASS::idle() {
  if (regionCount == 0) return;
  pollMouse();
  if (!leftDown) return;
  for (int16_t i = 0; i < regionCount; ++i) {
    const RipRegion& r = regions[i];
    if (r.x0 <= mouseX && mouseX <= r.x1 && r.y0 <= mouseY && mouseY <= r.y1) {
      activateRegion(i);
      return;
    }
  }
}

// Key code 0 is no key: it matches no hot key, so a button whose hot key is
// 0 has none.
int16_t RIPEMULATORCLASS::filterKey(int16_t key) {
  if (key == 0) return key;
  for (int16_t i = 0; i < regionCount; ++i) {
    const RipButton* b = regions[i].button.get();
    if (b == nullptr) continue;
    if (b->hotkey == 255 || ((b->state & 2) && key == 13) || upper(b->hotkey) == upper(key)) {
      activateRegion(i);
      return -1;
    }
  }
  return key;
}

// False when there is no memory for the image, which also calls off the reset.
bool RIPEMULATORCLASS::highlight(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  unsigned size = imageSize(x0, y0, x1, y1);
  if (size == 0xFFFF) return false;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (!image) return false;
  inputEnd();
  useGraphicsViewport();
  getImage(x0, y0, x1, y1, image.get(), size);
  putImage(x0, y0, image.get(), size, NOT_PUT);
  inputBegin();
  waitLeftUp();
  inputEnd();
  putImage(x0, y0, image.get(), size, COPY_PUT);
  inputBegin();
  useTextViewport();
  return true;
}

void RIPEMULATORCLASS::activateRegion(int16_t i) {
  RipRegion& region = regions[i];
  for (const char* h = region.host.get(); *h; ++h) {
    if (h[0] == '^' && h[1] != '\0') {
      ++h;
      pushKey(int16_t(upper(uint8_t(*h)) - 64));
    } else {
      pushKey(uint8_t(*h));
    }
  }
  if (region.invert) {
    RipButton* b = region.button.get();
    int16_t x0 = region.x0, y0 = region.y0, x1 = region.x1, y1 = region.y1;
    if (b != nullptr && !(b->style[kStyleFlags] & kFlagIcon)) {
      x0 = b->outerX0;
      y0 = b->outerY0;
      x1 = b->outerX1;
      y1 = b->outerY1;
    }
    if (b != nullptr && (b->style[kStyleFlags] & kFlagIcon)) {
      int16_t kept = b->state;
      b->state = 1;
      useGraphicsViewport();
      inputEnd();
      drawButton(*b);
      inputBegin();
      b->state = kept;
      waitLeftUp();
      inputEnd();
      drawButton(*b);
      inputBegin();
      useTextViewport();
    } else if (!highlight(x0, y0, x1, y1)) {
      return;
    }
  }
  if (region.reset) {
    inputEnd();
    // The cursor's saved pixels would outlive the clear and come back later.
    hideCursor();
    keepGraphicsPosition();
    setViewport(0, 0, 639, 349, 1);
    clearViewport();
    setTextWindow(0, 0, 79, 42, 1, 0);
    inputBegin();
  }
}

void RIPEMULATORCLASS::cmdButtonStyle(const char* p, int16_t) {
  static const int kDigits[14] = {2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int i = 0; i < 14; ++i) {
    buttonStyle[i] = int16_t(decodeBase36(p, kDigits[i]));
    p += kDigits[i];
  }
}

void RIPEMULATORCLASS::cmdButton(const char* p, int16_t len) {
  RipButton b;
  std::memcpy(b.style, buttonStyle, sizeof b.style);
  b.x0 = int16_t(decodeBase36(p, 2));
  b.y0 = int16_t(decodeBase36(p + 2, 2));
  if (b.style[kStyleWidth] != 0 && b.style[kStyleHeight] != 0) {
    b.x1 = int16_t(b.x0 + b.style[kStyleWidth] - 1);
    b.y1 = int16_t(b.y0 + b.style[kStyleHeight] - 1);
  } else {
    b.x1 = int16_t(decodeBase36(p + 4, 2));
    b.y1 = int16_t(decodeBase36(p + 6, 2));
  }
  b.hotkey = int16_t(decodeBase36(p + 8, 2));
  b.state = int16_t(decodeBase36(p + 10, 1));

  const char* text = p + 12;
  const char* end = p + len;
  const char* split = std::strstr(text, "<>");
  if (split == nullptr) {
    copyField(b.icon, text, size_t(end - text));
  } else {
    copyField(b.icon, text, size_t(split - text));
    const char* label = split + 2;
    const char* split2 = std::strstr(label, "<>");
    if (split2 == nullptr) {
      copyField(b.label, label, size_t(end - label));
    } else {
      copyField(b.label, label, size_t(split2 - label));
      copyField(b.host, split2 + 2, size_t(end - split2 - 2));
    }
  }

  drawButton(b);
  b.style[kStyleFlags] = int16_t(b.style[kStyleFlags] & ~kFlagClipboard);
  if (!(b.style[kStyleFlags] & kFlagMouse) || regionCount >= kRipMaxRegions) return;

  std::unique_ptr<RipButton> kept(new (std::nothrow) RipButton(b));
  size_t hostLen = std::strlen(b.host);
  std::unique_ptr<char[]> host(new (std::nothrow) char[hostLen + 1]);
  if (!kept || !host) return;
  std::memcpy(host.get(), b.host, hostLen + 1);
  RipRegion& r = regions[regionCount++];
  r.button = std::move(kept);
  r.x0 = b.x0;
  r.y0 = b.y0;
  r.x1 = b.x1;
  r.y1 = b.y1;
  r.invert = int16_t(b.style[kStyleFlags] & (kFlagInvert | kFlagHotIcons));
  r.reset = int16_t(b.style[kStyleFlags] & kFlagReset);
  r.host = std::move(host);
}

void RIPEMULATORCLASS::cmdMouseRegion(const char* p, int16_t len) {
  if (regionCount >= kRipMaxRegions) return;
  size_t hostLen = size_t(len - 17);
  std::unique_ptr<char[]> host(new (std::nothrow) char[hostLen + 1]);
  if (!host) return;
  std::memcpy(host.get(), p + 17, hostLen + 1);
  RipRegion& r = regions[regionCount++];
  r.button = nullptr;
  r.x0 = int16_t(decodeBase36(p + 2, 2));
  r.y0 = int16_t(decodeBase36(p + 4, 2));
  r.x1 = int16_t(decodeBase36(p + 6, 2));
  r.y1 = int16_t(decodeBase36(p + 8, 2));
  r.invert = int16_t(decodeBase36(p + 10, 1));
  r.reset = int16_t(decodeBase36(p + 11, 1));
  r.host = std::move(host);
}

void RIPEMULATORCLASS::cmdKillRegions(const char*, int16_t) { killRegions(); }
