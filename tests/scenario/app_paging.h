// A paging door run for the app's scenarios: the harness's BBS tree with the
// node's page bell and number set as asked, the door's own files, a local
// caller who types the given keys after the title screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scenario.h"

namespace paging {

struct Visit {
  std::string hours = "07:00\r\n13:00\r\n";  // REZADI.HRS
  bool hoursFile = true;
  std::string users = "John Smith\r\n";     // REZADI.DAT
  bool usersFile = true;
  int year = 2026, hour = 12, minute = 0;
  bool pageBell = false;
  uint16_t nodeId = 1;
  std::string name = "John Smith";
  std::string keys;  // after the title screen's key, 30 s apart
  bool remote = false;  // a TriBBS caller on COM1 who sends the keys
};

inline scenario::Door door(const Visit& v) {
  scenario::Door d;
  d.setup.year = v.year;
  d.setup.hour = v.hour;
  d.setup.minute = v.minute;
  std::string& node = d.files["TRIBBS/NODE1/NODE.DAT"];
  node.resize(4096, '\0');
  node[159] = char(v.nodeId & 0xFF);
  node[160] = char(v.nodeId >> 8);
  node[179] = char(v.pageBell ? 0x40 : 0x00);
  d.files["DOOR/REZADI.HRS"] = v.hours;
  d.files["DOOR/REZADI.DAT"] = v.users;
  if (!v.hoursFile) d.files.erase("DOOR/REZADI.HRS");
  if (!v.usersFile) d.files.erase("DOOR/REZADI.DAT");
  // Each key comes well after its screen is up and waiting, so that the
  // screen is shown whole before the key takes it away.
  std::string keys = "t" + v.keys;
  std::string name = v.name;
  bool remote = v.remote;
  if (remote) {
    scenario::Caller caller;
    caller.name = v.name;
    d.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
    d.args = {"REZADI.CFG"};
  }
  d.script = [name, keys, remote](sim::Machine& m) {
    if (!remote) m.console->type(name + "\r");
    for (size_t i = 0; i < keys.size(); ++i) {
      uint64_t at = m.clock->now() + 30'000 * (i + 1);
      if (remote)
        m.line[0]->sendAt(at, std::string(1, keys[i]));
      else
        m.console->keyAt(at, uint8_t(keys[i]));
    }
  };
  return d;
}

using Text = scenario::Text;

// The frame as the local screen shows it: its bottom rule, sent for row 24,
// lands on row 23, the last row the emulator lets the cursor reach.
inline std::vector<Text> frame() {
  std::vector<Text> t;
  t.push_back({2, 1, "\xC9" + std::string(76, '\xCD') + "\xBB", 0x03});
  for (int r = 2; r <= 22; ++r) {
    t.push_back({2, r, "\xBA", 0x03});
    t.push_back({79, r, "\xBA", 0x03});
  }
  t.push_back({2, 23, "\xC8" + std::string(76, '\xCD') + "\xBC", 0x03});
  return t;
}

inline void expectScreen(const scenario::Frame& f, const std::vector<Text>& texts) {
  EXPECT_TRUE(scenario::screenShows(f, texts));
}

inline std::string cells(const scenario::Frame& f, int row, int column, int length) {
  return scenario::frameCells(f, row, column, length);
}

// Machine time (boot-relative) of the first frame from fromMs on that shows
// needle; UINT64_MAX when none does.
inline uint64_t firstShown(const scenario::Result& r, std::string_view needle, uint64_t fromMs = 0) {
  for (const scenario::Frame& f : r.frames) {
    if (f.ms - r.bootMs < fromMs) continue;
    for (int row = 1; row <= 25; ++row)
      if (f.row(row).find(needle) != std::string::npos) return f.ms - r.bootMs;
  }
  return UINT64_MAX;
}

// Tones relative to the first one: (ms since it, hz).
inline std::vector<std::pair<uint64_t, unsigned>> tonesFrom(const scenario::Result& r, size_t first) {
  std::vector<std::pair<uint64_t, unsigned>> out;
  for (size_t i = first; i < r.tones.size(); ++i) out.push_back({r.tones[i].ms - r.tones[first].ms, r.tones[i].hz});
  return out;
}

// times x (hz for ms, silence for ms), as a speaker log would show it.
inline std::vector<std::pair<uint64_t, unsigned>> beeps(int times, unsigned hz, uint64_t ms) {
  std::vector<std::pair<uint64_t, unsigned>> out;
  for (int i = 0; i < times; ++i) {
    out.push_back({2 * ms * uint64_t(i), hz});
    out.push_back({2 * ms * uint64_t(i) + ms, 0});
  }
  return out;
}

}  // namespace paging
