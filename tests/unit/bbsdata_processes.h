// Forked processes sharing one TriBBS tree through the record locks, on the
// machine's real clock.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "host/host.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace bbsdata_processes {

// Boots the machine with C: a new temporary directory holding MWORK\, and
// mainDir C:\; lock retries 1 ms apart. Returns the host directory.
inline std::filesystem::path bootOnRealClock() {
  std::filesystem::path dir = sim::makeTempDir();
  std::filesystem::create_directories(dir / "MWORK");
  pc::setClock(host::makeRealClock());
  pc::setDrive('C', dir.string());
  pc::boot();
  std::strcpy(sharedFiles.mainDir, "C:\\");
  sharedFiles.retryWaitMs = 1;
  return dir;
}

// Each process opens its files itself after the fork: locks belong to an
// open file, so a file opened before would make all processes one owner.
inline bool shareDetected() {
  detectShare();
  return sharedFiles.shareLoaded == 1;
}

// Children still running when a test gives up are stopped, not left behind.
struct Children {
  std::vector<pid_t> pid;
  // Forks a child that runs body and exits with its result.
  template <typename Body>
  bool start(Body body) {
    pid_t p = fork();
    if (p == 0) _exit(body());
    if (p < 0) return false;
    pid.push_back(p);
    return true;
  }
  // True when every child ended with exit code 0.
  bool waitAll() {
    bool ok = true;
    for (pid_t& p : pid) {
      int status = 0;
      ok = waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
      p = 0;
    }
    return ok;
  }
  ~Children() {
    for (pid_t p : pid)
      if (p > 0 && waitpid(p, nullptr, WNOHANG) == 0) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
      }
  }
};

}  // namespace bbsdata_processes
