// What the benchmarks of the door's output share: a caller at the far end of
// a socket pair who reads everything and says nothing, and a screen of the
// door's output.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "pc/machine.h"

namespace bench {

// The door's end of the pair; a thread of the caller's drains the other.
inline int socketCaller() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  std::thread([caller = fds[1]] {
    std::vector<char> buffer(1 << 20);
    while (read(caller, buffer.data(), buffer.size()) > 0) {
    }
  }).detach();
  return fds[0];
}

// The machine on the real clock, with that caller on COM1; once a process.
inline void bootWithSocketCaller() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  pc::setClock(host::makeRealClock());
  pc::setLine(1, host::makeLine("fd:" + std::to_string(socketCaller())));
  pc::boot();
}

// 64 KB of colour strings, text and box lines, as the title file of
// door_program_bench.py has them.
inline std::string ansiScreen() {
  std::string s;
  while (s.size() < 64 * 1024) s += "\x1b[0;1;33;40mRoreraz \x1b[0;37;44m Paging \xcd\xcd\xcd\xcd \x1b[0;36;40mService\r\n";
  s.resize(64 * 1024);
  return s;
}

}  // namespace bench
