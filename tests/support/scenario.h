// The whole door on the simulated machine, in a child process of its own: a
// temporary BBS tree, a scripted sysop keyboard and caller, the virtual clock.
// A run is judged on what it leaves behind: the exit code, the local screens
// shown, the console transcript, the speaker's tones and the caller's screen
// as an independent terminal (libvterm) renders the bytes the door sent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/sim.h"

namespace scenario {

// Keys as BIOS words (scan code << 8 | ASCII).
enum : uint16_t {
  KEY_ENTER = 0x1C0D,
  KEY_ESC = 0x011B,
  KEY_BACKSPACE = 0x0E08,
  KEY_F1 = 0x3B00,
  KEY_F6 = 0x4000,
  KEY_F7 = 0x4100,
  KEY_F9 = 0x4300,
  KEY_F10 = 0x4400,
  KEY_HOME = 0x4700,
  KEY_UP = 0x4800,
  KEY_ALT_D = 0x2000,
};

// The door configuration file, line by line.
struct Config {
  std::string bbsType = "TRIBBS";
  std::string dropDir = "C:\\TRIBBS\\NODE1";
  std::string bbsName = "The Test Board";
  std::string sysopName = "Sam Sysop";
  std::string lockedBaud = "0";
  std::string portLine = "0";
  std::string displayMode = "ANSI";
  std::string mainDir = "C:\\TRIBBS";
  std::string nodeDir = "C:\\TRIBBS\\NODE1";
  std::string text() const;  // nine lines, CR LF
};

// A TRIBBS.SYS drop file for a caller.
struct Caller {
  std::string name = "John Smith";
  int securityLevel = 10;
  bool ansi = true;
  int timeLimit = 60;
  int node = 1;
  int comPort = 1;  // 0 for a local caller
  long baudRate = 2400;
  std::string alias = "Smitty";
  std::string tribbsSys() const;
};

// The door runs in C:\DOOR with REZADI.CFG there. A new Door has a whole BBS
// tree: the example TriBBS data, REZADI.HRS (07:00 to 23:00) and REZADI.DAT
// (John Smith); tests change or erase files as they need.
struct Door {
  Door();
  sim::Setup setup;
  pc::Options options;  // the machine's options, set before boot
  Config config;
  std::string configText;  // when not empty, REZADI.CFG as it stands
  std::vector<std::string> args = {"REZADI.CFG", "LOCAL"};
  // Paths below C:\ ("DOOR/REZADI.ANS") and contents; a component names an
  // existing directory of any case, as on DOS.
  std::map<std::string, std::string> files;
  // Runs in the child after boot and before the door: queue keys, caller
  // bytes, carrier changes. The machine clock's boot time is machine.clock->now().
  std::function<void(sim::Machine&)> script;
};

// The caller's terminal: 80 x 25 cells rendered by libvterm.
class CallerScreen {
 public:
  uint32_t ch(int row, int column) const;  // code point (a byte for CP437 glyphs)
  uint8_t attr(int row, int column) const;  // PC attribute: fg | bright | bg << 4 | blink
  std::string row(int r) const;             // characters below 256 as bytes
  int cursorRow = 1, cursorCol = 1;
  void render(std::string_view bytes);

 private:
  struct Cell {
    uint32_t ch = ' ';
    uint8_t attr = 7;
  };
  std::vector<Cell> cells_ = std::vector<Cell>(80 * 25);
};

using Frame = sim::ScriptConsole::Frame;

// What a cell looks like: of a blank, only the background shows (the local
// emulator blanks in grey on black, a terminal in its current colours).
uint8_t looks(uint32_t ch, uint8_t attr);

// Rows 1 to lastRow of the caller's screen look like the local frame's.
::testing::AssertionResult callerShows(const CallerScreen& caller, const Frame& local, int lastRow = 23);

struct Result {
  int exitCode = -1;     // the door's exit code; -1 when it did not end through the exit
  std::string failure;   // why the child did not report (a crash, a hang)
  uint64_t bootMs = 0;   // machine clock at boot and at the end
  uint64_t endMs = 0;
  std::vector<Frame> frames;  // every distinct local screen shown
  std::string video;          // local video memory at the end (4000 bytes)
  std::string transcript;     // what CON printed since the screen was last cleared
  std::vector<sim::RecordingSpeaker::Tone> tones;
  std::string callerBytes;    // everything sent on COM1
  CallerScreen caller;        // callerBytes rendered
  std::vector<std::string> shells;

  double seconds() const { return double(endMs - bootMs) / 1000.0; }
  const Frame* frameWith(std::string_view needle) const;
  // The last frame shown before the machine clock passed ms (boot-relative).
  const Frame* frameBefore(uint64_t ms) const;
};

Result run(const Door& door);

// The caller's screen after the bytes before the first marker, and just before
// the shutdown's clear at the end.
CallerScreen callerBefore(const Result& r, std::string_view marker);
CallerScreen callerAtEnd(const Result& r);

// Character and attribute of a cell of a frame (1-based).
uint8_t frameChar(const Frame& frame, int row, int column);
uint8_t frameAttr(const Frame& frame, int row, int column);
// length characters of a row from column on.
std::string frameCells(const Frame& frame, int row, int column, int length);

// A text at a position in an attribute.
struct Text {
  int column, row;
  std::string text;
  uint8_t attr;
};

// Every cell of rows 1-23 holds the texts given (later ones on top), and is
// blank grey on black elsewhere.
::testing::AssertionResult screenShows(const Frame& frame, const std::vector<Text>& texts);

// Rows 1-23 and the cursor of two frames agree, except the last two cells of
// row 23, which a repaint from a saved screen leaves out.
::testing::AssertionResult sameAsSaved(const Frame& saved, const Frame& now);

}  // namespace scenario
