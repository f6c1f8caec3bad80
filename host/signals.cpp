#include "host/signals.h"

#include <signal.h>

#include <atomic>

#include "host/snapshot.h"
#include "pc/machine.h"

namespace host {
namespace {

std::atomic<bool> hangup{false};

void onTerminate(int sig) {
  if (sig == SIGHUP) hangup.store(true, std::memory_order_relaxed);
  pc::requestExit(0);
}

}  // namespace

void installSignalHandlers() {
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

}  // namespace host
