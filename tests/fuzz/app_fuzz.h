// The harness the two door-file fuzz targets share: the input becomes a file
// in the door's directory C:\DOOR, the step runs for a local ANSI caller with
// keys ready for every wait, and the door's end is caught instead of ending
// the process. The step must show one of the screens given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/session.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "screen/emulator.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace app_fuzz {

struct DoorEnd {};

inline sim::Machine& machine() {
  static sim::Machine m = [] {
    sim::Machine booted = sim::bootMachine();
    std::filesystem::create_directory(std::filesystem::path(booted.cDrive) / "DOOR");
    dosChdir("C:\\DOOR");
    pc::setProcessExit([](int code) {
      // The door's own screens end it with 0, never a fatal 1.
      if (code != 0) std::abort();
      throw DoorEnd{};
    });
    setField(session.userName, "John Smith");
    setField(session.firstName, "John");
    setField(session.sysopName, "Sam Sysop");
    setField(session.bbsName, "The Fuzz Board");
    scrInit();
    session.emulator = std::make_unique<TDANSIEMULATORCLASS>();
    return booted;
  }();
  return m;
}

inline void writeDoorFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(std::filesystem::path(machine().cDrive) / "DOOR" / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Whether rows 1-23 of a frame show the text somewhere within one row, read
// straight from the frame's character and attribute pairs.
inline bool shows(const sim::ScriptConsole::Frame& frame, const std::string& text) {
  if (text.empty() || text.size() > 80) return text.empty();
  for (size_t row = 0; row < 23; ++row)
    for (size_t column = 0; column + text.size() <= 80; ++column) {
      size_t k = 0;
      while (k < text.size() && frame.text[((row * 80) + column + k) * 2] == text[k]) ++k;
      if (k == text.size()) return true;
    }
  return false;
}

// Keys left over are taken back so that the next run starts with none. The
// clock is moved on to each key rather than waited forward: a key wait polls
// the keyboard dozens of times per idle step, and the keys lie 30 s apart.
inline void takeBackKeys(sim::Machine& m) {
  for (int64_t at; (at = m.console->nextEventMs()) >= 0;) {
    if (uint64_t(at) > m.clock->now()) m.clock->advance(uint64_t(at) - m.clock->now());
    kbdGetKey();
  }
  while (kbdHit()) kbdGetKey();
}

// Runs step at noon with keys for its waits, each well after the screen
// before it is up; true when it ended the door.
inline bool run(void (*step)(), int keys, const std::vector<std::string>& screens) {
  sim::Machine& m = machine();
  m.console->frames.clear();
  // Every run at noon, the caller's hour just begun, so that an input does
  // the same whatever ran before.
  m.clock->setLocalTime(12, 0, 0);
  session.startHour = 12;
  session.startMinute = session.startSecond = 0;
  for (int i = 1; i <= keys; ++i) m.console->keyAt(m.clock->now() + 30'000 * uint64_t(i), 'k');
  bool ended = false;
  try {
    step();
  } catch (const DoorEnd&) {
    ended = true;
  }
  pc::present();
  takeBackKeys(m);
  // The step's own screen is among its last.
  bool shown = screens.empty();
  for (auto frame = m.console->frames.rbegin(); frame != m.console->frames.rend() && !shown; ++frame)
    for (const std::string& s : screens) shown = shown || shows(*frame, s);
  if (!shown) {
    std::fprintf(stderr, "none of the step's screens was shown\n");
    std::abort();
  }
  return ended;
}

}  // namespace app_fuzz
