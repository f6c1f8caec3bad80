// The video BIOS (interrupt 10h) over 80 x 25 text video memory, with its
// state in the BIOS data area where DOS programs expect it, and the screen
// source the consoles show. The adapter's cursor is the active page's cursor
// word in the data area, so a program that keeps that word itself moves it.
#include <cstring>

#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "pc/video.h"

namespace pc {
namespace {

constexpr uint16_t kBda = 0x40;
constexpr uint16_t kMode = 0x49, kColumns = 0x4A, kPageSize = 0x4C, kPageOffset = 0x4E;
constexpr uint16_t kCursorPos = 0x50;  // eight pages: column, row
constexpr uint16_t kCursorEnd = 0x60, kCursorStart = 0x61, kActivePage = 0x62;
constexpr uint16_t kCrtcPort = 0x63, kModeControl = 0x65, kPalette = 0x66, kRows = 0x84;
constexpr uint16_t kTextPageBytes = 4096;
constexpr int kRowCount = 25, kColumnCount = 80;
constexpr unsigned kBeepHz = 880, kBeepMs = 100;

// The CGA mode control value the BIOS programs for modes 0-7.
constexpr uint8_t kModeControlFor[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};

bool textMode(uint8_t mode) { return mode <= 3 || mode == 7; }
uint8_t mode() { return peekb(kBda, kMode); }
uint8_t activePage() { return peekb(kBda, kActivePage); }

uint8_t* page(uint8_t p) { return MK_FP(textSegment(), uint16_t(p * kTextPageBytes)); }

void cursorOf(uint8_t p, int& row, int& col) {
  uint16_t at = uint16_t(kCursorPos + (p & 7) * 2);
  col = peekb(kBda, at);
  row = peekb(kBda, uint16_t(at + 1));
}

void setCursorOf(uint8_t p, int row, int col) {
  uint16_t at = uint16_t(kCursorPos + (p & 7) * 2);
  pokeb(kBda, at, uint8_t(col));
  pokeb(kBda, uint16_t(at + 1), uint8_t(row));
}

bool modeAllowed(uint8_t m) {
  switch (options().adapter) {
    case Adapter::mono: return m == 7;
    case Adapter::cga: return m <= 6;
    case Adapter::vga: return m <= 7 || (m >= 0x0D && m <= 0x13);
  }
  return false;
}

void setMode(uint8_t request) {
  uint8_t m = request & 0x7F;
  if (!modeAllowed(m)) return;
  bool clear = !(request & 0x80);
  pokeb(kBda, kMode, m);
  poke(kBda, kColumns, uint16_t(m <= 1 || m == 4 || m == 5 || m == 0x0D ? 40 : 80));
  poke(kBda, kPageSize, uint16_t(m <= 1 ? 2048 : kTextPageBytes));
  poke(kBda, kPageOffset, 0);
  pokeb(kBda, kActivePage, 0);
  pokeb(kBda, kRows, kRowCount - 1);
  for (uint8_t p = 0; p < 8; ++p) setCursorOf(p, 0, 0);
  bool mono = m == 7;
  pokeb(kBda, kCursorStart, mono ? 0x0B : 0x06);
  pokeb(kBda, kCursorEnd, mono ? 0x0C : 0x07);
  poke(kBda, kCrtcPort, mono ? 0x3B4 : 0x3D4);
  if (m < 8) pokeb(kBda, kModeControl, kModeControlFor[m]);
  pokeb(kBda, kPalette, 0x30);
  if (clear) {
    uint8_t* memory = MK_FP(mono ? 0xB000 : 0xB800, 0);
    size_t bytes = mono ? kTextPageBytes : 0x8000;
    if (textMode(m)) {
      for (size_t i = 0; i < bytes; i += 2) {
        memory[i] = ' ';
        memory[i + 1] = 0x07;
      }
    } else {
      std::memset(memory, 0, bytes);
    }
  }
  if (options().adapter == Adapter::cga) outportb(0x3D8, peekb(kBda, kModeControl));
  // A new mode is a cleared screen: what CON wrote before is gone from it.
  if (textMode(m)) conTranscriptClear();
}

void lineFeed(uint8_t p, int& row, int col) {
  if (row < kRowCount - 1) {
    ++row;
    return;
  }
  // The new bottom line takes the attribute under the cursor, as the BIOS does.
  uint8_t* text = page(p);
  uint8_t attribute = text[(row * kColumnCount + col) * 2 + 1];
  std::memmove(text, text + kColumnCount * 2, (kRowCount - 1) * kColumnCount * 2);
  uint8_t* last = text + (kRowCount - 1) * kColumnCount * 2;
  for (int c = 0; c < kColumnCount; ++c) {
    last[c * 2] = ' ';
    last[c * 2 + 1] = attribute;
  }
}

void teletype(uint8_t ch, uint8_t p) {
  if (ch == 7) {
    sound(kBeepHz);
    delay(kBeepMs);
    nosound();
    return;
  }
  if (!textMode(mode())) return;
  int row, col;
  cursorOf(p, row, col);
  switch (ch) {
    case 8:
      if (col > 0) --col;
      break;
    case 10:
      lineFeed(p, row, col);
      break;
    case 13:
      col = 0;
      break;
    default:
      page(p)[(row * kColumnCount + col) * 2] = ch;
      if (++col == kColumnCount) {
        col = 0;
        lineFeed(p, row, col);
      }
  }
  setCursorOf(p, row, col);
}

bool videoService(REGS& r, SREGS&) {
  switch (r.h.ah) {
    case 0x00:
      setMode(r.h.al);
      return true;
    case 0x01:
      pokeb(kBda, kCursorStart, r.h.ch);
      pokeb(kBda, kCursorEnd, r.h.cl);
      return true;
    case 0x02:
      setCursorOf(r.h.bh, r.h.dh, r.h.dl);
      return true;
    case 0x03: {
      int row, col;
      cursorOf(r.h.bh, row, col);
      r.h.dh = uint8_t(row);
      r.h.dl = uint8_t(col);
      r.h.ch = peekb(kBda, kCursorStart);
      r.h.cl = peekb(kBda, kCursorEnd);
      return true;
    }
    case 0x05:
      if (r.h.al < 8 && textMode(mode())) {
        pokeb(kBda, kActivePage, r.h.al);
        poke(kBda, kPageOffset, uint16_t(r.h.al * peek(kBda, kPageSize)));
      }
      return true;
    case 0x0E:
      teletype(r.h.al, activePage());
      return true;
    case 0x0F:
      r.h.al = mode();
      r.h.ah = uint8_t(peek(kBda, kColumns));
      r.h.bh = activePage();
      return true;
    case 0x12:
      // EGA/VGA information; a CGA or an MDA does not know the call and
      // leaves BL as it was.
      if (r.h.bl == 0x10 && options().adapter == Adapter::vga) {
        r.h.bh = mode() == 7 ? 1 : 0;
        r.h.bl = 3;  // 256 KB
        r.h.ch = 0;
        r.h.cl = 9;
      }
      return true;
    default:
      return false;
  }
}

ScreenView screenView() {
  ScreenView view;
  if (graphicsActive()) {
    view.graphics = true;
    view.pixels = graphicsPixels();
    view.palette = graphicsPalette();
    return view;
  }
  uint8_t p = activePage();
  view.text = page(p);
  int row, col;
  cursorOf(p, row, col);
  view.cursorRow = row + 1;
  view.cursorCol = col + 1;
  uint8_t start = peekb(kBda, kCursorStart);
  view.cursorVisible = !(start & 0x20) && row < kRowCount && col < kColumnCount;
  view.cursorStart = start & 0x1F;
  view.cursorEnd = peekb(kBda, kCursorEnd) & 0x1F;
  view.blink = peekb(kBda, kModeControl) & 0x20;
  return view;
}

}  // namespace

uint16_t textSegment() { return mode() == 7 ? 0xB000 : 0xB800; }

void bootVideo() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  mapCgaPorts();
  setMode(options().adapter == Adapter::mono ? 7 : 3);
  installService(0x10, videoService);
  setScreenSource(screenView);
  atPowerOff([] { booted = false; });
}

}  // namespace pc
