// The mouse region and button commands, and what an activated region does.
#include <cstring>
#include <memory>
#include <new>

#include "pc/graphics.h"
#include "rip/rip_emulator.h"

namespace {

// Bits of style[kStyleFlags]. kFlagMouse makes cmdButton keep the button as a region, kFlagInvert
// or kFlagHotIcons gives it visible feedback when activated, and kFlagIcon makes that feedback a
// redraw instead of inverted pixels.
enum : int16_t {
  kFlagClipboard = 1,
  kFlagInvert = 2,
  kFlagReset = 4,
  kFlagIcon = 128,
  kFlagMouse = 1024,
  kFlagHotIcons = 4096,
};

// Bounded copy of n characters into an 81-byte field.
void copyField(char (&field)[81], const char* text, size_t n) {
  if (n > 80) n = 80;
  std::memcpy(field, text, n);
  field[n] = '\0';
}

}  // namespace

void RIPEMULATORCLASS::inputBegin() { mouse.showPointer(); }

// The mouse driver counts hides, so each inputEnd needs a matching inputBegin or the pointer stays
// hidden. The code below hides it before reading or writing pixels, so that it is not caught in a
// saved image.
void RIPEMULATORCLASS::inputEnd() { mouse.hidePointer(); }

void RIPEMULATORCLASS::killRegions() {
  regions.clear();
  keys.clear();
}

void RIPEMULATORCLASS::idle() {
  if (regions.count() == 0) return;
  mouse.poll();
  if (!mouse.leftDown()) return;
  int16_t i = regions.at(mouse.x(), mouse.y());
  if (i >= 0) activateRegion(i);
}

// Returns -1 for a key that a button takes; the region's host text then arrives through the key
// queue instead.
int16_t RIPEMULATORCLASS::filterKey(int16_t key) {
  int16_t i = regions.hotKey(key);
  if (i < 0) return key;
  activateRegion(i);
  return -1;
}

// False when there is no memory for the image, which also calls off the reset.
bool RIPEMULATORCLASS::highlight(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  unsigned size = imageSize(x0, y0, x1, y1);
  if (size == 0xFFFF) return false;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (!image) return false;
  inputEnd();
  drawing.useViewport();
  getImage(x0, y0, x1, y1, image.get(), size);
  putImage(x0, y0, image.get(), size, NOT_PUT);
  inputBegin();
  mouse.waitLeftUp();
  inputEnd();
  putImage(x0, y0, image.get(), size, COPY_PUT);
  inputBegin();
  text.useViewport();
  return true;
}

// Queues the host text first, then shows the feedback, then resets the screen, so the keys are
// queued even when highlight fails and ends the call early.
void RIPEMULATORCLASS::activateRegion(int16_t i) {
  text.settleCursor();
  RipRegion& region = regions[i];
  for (const char* h = region.host.get(); *h; ++h) {
    if (h[0] == '^' && h[1] != '\0') {
      ++h;
      // "^M" or "^m" gives 77 - 64 = 13, Enter. A "^" with nothing after it is sent as itself.
      keys.push(uint8_t(ripUpper(uint8_t(*h)) - 64));
    } else {
      keys.push(uint8_t(*h));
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
      // Drawn as selected only until the mouse button is up: a default button's state goes from 2
      // to 1 and back to the kept 2.
      b->state = 1;
      drawing.useViewport();
      inputEnd();
      drawButton(*b);
      inputBegin();
      b->state = kept;
      mouse.waitLeftUp();
      inputEnd();
      drawButton(*b);
      inputBegin();
      text.useViewport();
    } else if (!highlight(x0, y0, x1, y1)) {
      return;
    }
  }
  if (region.reset) {
    inputEnd();
    // The cursor's saved pixels would outlive the clear and come back later.
    text.hideCursor();
    drawing.keepPosition();
    setViewport(0, 0, 639, 349, 1);
    clearViewport();
    text.setWindow(0, 0, 79, 42, 1, 0);
    inputBegin();
  }
}

void RIPEMULATORCLASS::cmdButtonStyle(const char* p, int16_t) { regions.setButtonStyle(p); }

void RIPEMULATORCLASS::cmdButton(const char* p, int16_t len) {
  RipButton b;
  // A copy, so a later "1B" leaves this button as it is.
  std::memcpy(b.style, regions.buttonStyle(), sizeof b.style);
  b.x0 = int16_t(decodeBase36(p, 2));
  b.y0 = int16_t(decodeBase36(p + 2, 2));
  if (b.style[kStyleWidth] != 0 && b.style[kStyleHeight] != 0) {
    // Corners are inclusive: x0 = 10 and a width of 50 give x1 = 59. If either size is 0, the
    // command's own corners count.
    b.x1 = int16_t(b.x0 + b.style[kStyleWidth] - 1);
    b.y1 = int16_t(b.y0 + b.style[kStyleHeight] - 1);
  } else {
    b.x1 = int16_t(decodeBase36(p + 4, 2));
    b.y1 = int16_t(decodeBase36(p + 6, 2));
  }
  b.hotkey = int16_t(decodeBase36(p + 8, 2));
  b.state = int16_t(decodeBase36(p + 10, 1));

  // "ICON<>Label<>^M" splits into icon, label and host; parts left out stay empty, and any further
  // "<>" belongs to the host.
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
  // Cleared after the first draw, so redraws from activateRegion run without it.
  b.style[kStyleFlags] = int16_t(b.style[kStyleFlags] & ~kFlagClipboard);
  if (!(b.style[kStyleFlags] & kFlagMouse) || regions.full()) return;

  // Both allocations come before add, which counts the region at once: failing after it would
  // leave a region without the host that activateRegion reads. The copy is taken after drawButton,
  // so it holds whatever that stored in b.
  std::unique_ptr<RipButton> kept(new (std::nothrow) RipButton(b));
  size_t hostLen = std::strlen(b.host);
  std::unique_ptr<char[]> host(new (std::nothrow) char[hostLen + 1]);
  if (!kept || !host) return;
  std::memcpy(host.get(), b.host, hostLen + 1);
  RipRegion& r = regions.add();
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
  if (regions.full()) return;
  // execute lets through only 17 characters or more, so this cannot go below 0; with exactly 17
  // the host is empty and the region sends no keys.
  size_t hostLen = size_t(len - 17);
  std::unique_ptr<char[]> host(new (std::nothrow) char[hostLen + 1]);
  if (!host) return;
  std::memcpy(host.get(), p + 17, hostLen + 1);
  RipRegion& r = regions.add();
  r.x0 = int16_t(decodeBase36(p + 2, 2));
  r.y0 = int16_t(decodeBase36(p + 4, 2));
  r.x1 = int16_t(decodeBase36(p + 6, 2));
  r.y1 = int16_t(decodeBase36(p + 8, 2));
  r.invert = int16_t(decodeBase36(p + 10, 1));
  r.reset = int16_t(decodeBase36(p + 11, 1));
  r.host = std::move(host);
}

void RIPEMULATORCLASS::cmdKillRegions(const char*, int16_t) { killRegions(); }
