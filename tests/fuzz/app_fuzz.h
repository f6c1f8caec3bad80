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

// Runs step with keys for its waits, each well after the screen before it is
// up; true when it ended the door. Keys left over are taken back so that the
// next run starts with none.
inline bool run(void (*step)(), int keys, const std::vector<std::string>& screens) {
  sim::Machine& m = machine();
  m.console->frames.clear();
  for (int i = 1; i <= keys; ++i) m.console->keyAt(m.clock->now() + 30'000 * uint64_t(i), 'k');
  bool ended = false;
  try {
    step();
  } catch (const DoorEnd&) {
    ended = true;
  }
  pc::present();
  while (m.console->nextEventMs() >= 0 || kbdHit()) kbdGetKey();
  bool shown = screens.empty();
  for (const auto& frame : m.console->frames)
    for (const std::string& s : screens)
      for (int r = 1; r <= 23 && !shown; ++r) shown = frame.row(r).find(s) != std::string::npos;
  if (!shown) {
    std::fprintf(stderr, "none of the step's screens was shown\n");
    std::abort();
  }
  return ended;
}

}  // namespace app_fuzz
