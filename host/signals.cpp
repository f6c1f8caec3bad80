#include "host/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "host/snapshot.h"
#include "pc/machine.h"

namespace host {
namespace {

std::atomic<bool> hangup{false};
// A byte is written here for every ending signal, so a wait that was about
// to block when the signal came still wakes for it.
int wakeRead = -1, wakeWrite = -1;

void onTerminate(int sig) {
  int saved = errno;
  if (sig == SIGHUP) {
    hangup.store(true, std::memory_order_relaxed);
    pc::lineNews();
  }
  pc::requestExit(0);
  if (wakeWrite >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = write(wakeWrite, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void installSignalHandlers() {
  int fds[2];
  if (wakeRead < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
  struct sigaction snap {};
  snap.sa_handler = [](int) { requestSnapshot(); };
  sigemptyset(&snap.sa_mask);
  sigaction(SIGUSR1, &snap, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool hangupReceived() { return hangup.load(std::memory_order_relaxed); }

int signalWakeFd() { return wakeRead; }

void drainSignalWakes() {
  char buffer[64];
  while (wakeRead >= 0 && read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace host
