// A machine for the RIP emulator's tests: booted once per test binary with a
// console that delivers mouse events at machine times, VUZURA.FNT in C:\ and
// a started emulator per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dosfile.h"
#include "pc/graphics.h"
#include "pc/graphics_canvas.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "rip/rip_emulator.h"
#include "tests/support/sim.h"

// The emulator's state, read through its parts.
struct RipTestAccess {
  const RIPEMULATORCLASS& e;
  int16_t curCol() const { return e.textWindow().curCol; }
  int16_t curRow() const { return e.textWindow().curRow; }
  int16_t textFg() const { return e.textWindow().textFg; }
  int16_t textBg() const { return e.textWindow().textBg; }
  int16_t winCols() const { return e.textWindow().winCols; }
  int16_t winRows() const { return e.textWindow().winRows; }
  int16_t ripMode() const { return e.commandParser().inCommandLine() ? 1 : 0; }
  int16_t atLineStart() const { return e.textWindow().atLineStart; }
  bool inAnsiSequence() const { return e.textWindow().ansi.inSequence(); }
  int16_t drawColor() const { return e.drawingState().drawColor; }
  int16_t regionCount() const { return e.mouseRegions().count(); }
  const RipRegion& region(int i) const { return e.mouseRegions()[int16_t(i)]; }
  uint16_t clipSize() const { return e.clipboardAndIcons().size(); }
  const uint8_t* clipImage() const { return e.clipboardAndIcons().image(); }
  // Drawn, or shown with its drawing still put off.
  int16_t cursorShown() const { return e.textWindow().cursorShown || e.textWindow().cursorPending; }
  int16_t winLeft() const { return e.textWindow().winLeft; }
  int16_t winTop() const { return e.textWindow().winTop; }
  int16_t cellWidth() const { return e.textWindow().cellWidth(); }
  int16_t cellHeight() const { return e.textWindow().cellHeight(); }
  const uint8_t* glyph(int table, int c) const {
    static const int offsets[5] = {0, 2048, 4096, 7680, 11264}, bytes[5] = {8, 8, 14, 14, 28};
    return e.textWindow().fontBits.get() + offsets[table] + c * bytes[table];
  }
};

namespace riptest {

// Mouse events become visible to the driver at their machine time.
class MouseConsole : public pc::Console {
 public:
  struct Timed {
    uint64_t at;
    pc::MouseEvent event;
  };
  std::deque<Timed> events;
  std::string transcript;

  void at(uint64_t ms, int x, int y, unsigned buttons) { events.push_back({ms, {x, y, buttons}}); }
  // Called whenever the mouse driver asks, so a test sees the screen while
  // the emulator waits for the button.
  std::function<void()> onMouseRead;
  void present(const pc::ScreenView&) override {}
  bool readKey(uint16_t&) override { return false; }
  bool readMouse(pc::MouseEvent& e) override {
    if (onMouseRead) onMouseRead();
    if (events.empty() || events.front().at > pc::nowMs()) return false;
    e = events.front().event;
    events.pop_front();
    return true;
  }
  int64_t nextEventMs() const override { return events.empty() ? -1 : int64_t(events.front().at); }
  void close(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

inline MouseConsole* console = nullptr;
inline std::string cDrive;

inline std::filesystem::path fontFile() {
  return std::filesystem::path(__FILE__).parent_path() / "../../examples/bbs/door/VUZURA.FNT";
}

inline void bootOnce() {
  if (console) return;
  cDrive = sim::makeTempDir();
  std::filesystem::copy_file(fontFile(), std::filesystem::path(cDrive) / "VUZURA.FNT");
  std::filesystem::create_directory(std::filesystem::path(cDrive) / "ICONS");
  auto c = std::make_unique<MouseConsole>();
  console = c.get();
  pc::setDrive('C', cDrive);
  pc::setClock(std::make_unique<sim::VirtualClock>());
  pc::setConsole(std::move(c));
  pc::setMousePresent(true);
  pc::boot();
  dosChdir("C:\\");
}

// value in n base-36 digits.
inline std::string b36(int value, int n = 2) {
  std::string digits(size_t(n), '0');
  for (int i = n - 1; i >= 0; --i, value /= 36) digits[size_t(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36];
  return digits;
}

struct Style {
  int width = 0, height = 0, orient = 2, flags = 0, bevel = 0, label = 15, shadow = 0, bright = 15,
      dark = 8, surface = 7, group = 0, flags2 = 0, underline = 14, corner = 0;
  // Added to the flags: the plain face (256) unless a test asks for none (0).
  int face = 256;
  // The "1B" command.
  std::string command() const {
    return "1B" + b36(width) + b36(height) + b36(orient) + b36(flags | face, 4) + b36(bevel) + b36(label) +
           b36(shadow) + b36(bright) + b36(dark) + b36(surface) + b36(group) + b36(flags2) +
           b36(underline) + b36(corner) + "000000";
  }
};

// A "1U" button command.
inline std::string button(int x0, int y0, int x1, int y1, int hotkey, int state, const std::string& text) {
  return "1U" + b36(x0) + b36(y0) + b36(x1) + b36(y1) + b36(hotkey) + b36(state, 1) + "0" + text;
}

// A "1M" mouse region command.
inline std::string region(int x0, int y0, int x1, int y1, int invert, int reset, const std::string& host,
                          int number = 0) {
  return "1M" + b36(number) + b36(x0) + b36(y0) + b36(x1) + b36(y1) + b36(invert, 1) + b36(reset, 1) +
         "00000" + host;
}

inline int pixel(int x, int y) { return pc::graphicsPixels()[y * 640 + x]; }

// The reference: the same library drawing on a frame buffer of its own, in
// the state the emulator gives the library after start.
inline pc::Canvas referenceCanvas() {
  pc::Canvas c(640, 350);
  c.setColor(7);
  return c;
}

// The first pixel where the screen and the reference differ, as "x,y".
inline std::string firstDifference(const pc::Canvas& ref) {
  const uint8_t* screen = pc::graphicsPixels();
  for (int i = 0; i < 640 * 350; ++i)
    if (screen[i] != ref.pixels()[i])
      return std::to_string(i % 640) + "," + std::to_string(i / 640) + ": screen " +
             std::to_string(screen[i]) + ", reference " + std::to_string(ref.pixels()[i]);
  return "";
}

class RipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bootOnce(); }
  void SetUp() override {
    emu = std::make_unique<RIPEMULATORCLASS>();
    emu->start();
  }
  void TearDown() override { emu->shutdown(); }

  void feed(std::string_view bytes) {
    for (char c : bytes) emu->putChar(uint8_t(c));
  }
  // A RIP line as the door sends one: at a line start, ended by CR LF.
  void rip(std::string_view commands) {
    emu->lineStart();
    feed(commands);
    feed("\r\n");
  }
  std::string queued() {
    std::string keys;
    while (emu->keyReady()) keys.push_back(char(emu->readKey()));
    return keys;
  }
  RipTestAccess state() { return RipTestAccess{*emu}; }

  std::unique_ptr<RIPEMULATORCLASS> emu;
};

}  // namespace riptest
