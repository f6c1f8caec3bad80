#include <poll.h>
#include <time.h>

#include "host/host.h"
#include "host/signals.h"

namespace host {
namespace {

class RealClock : public pc::Clock {
 public:
  uint64_t monotonicMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
  }

  std::tm localTime() override {
    time_t now = time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
  }

  void wait(const std::vector<const pc::Waitable*>& sources, int timeoutMs) override {
    pollfd fds[17];
    nfds_t n = 0;
    for (const pc::Waitable* s : sources) {
      int fd = s->waitFd();
      // A peer's hang-up wakes the wait even where input has to wait.
      short events = short((s->wantsRead() ? POLLIN : 0) | POLLRDHUP | (s->wantsWrite() ? POLLOUT : 0));
      if (fd >= 0 && n < 16) fds[n++] = pollfd{fd, events, 0};
    }
    int wake = signalWakeFd();
    if (wake >= 0) fds[n++] = pollfd{wake, POLLIN, 0};
    // A signal ends the wait early; the machine looks at it right after.
    if (poll(fds, n, timeoutMs) > 0 && wake >= 0 && (fds[n - 1].revents & POLLIN)) drainSignalWakes();
  }
};

}  // namespace

std::unique_ptr<pc::Clock> makeRealClock() { return std::make_unique<RealClock>(); }

pc::Clock& monotonicClock() {
  static auto* clock = new RealClock;  // lives until the process ends
  return *clock;
}

}  // namespace host
