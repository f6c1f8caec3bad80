#include "host/line_fd.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/signals.h"

namespace host {
namespace {

constexpr size_t kBlock = 64 * 1024;          // written as soon as this much is waiting
constexpr size_t kHighWater = 256 * 1024;     // flow control holds the door's output
constexpr size_t kHardLimit = 1024 * 1024;    // the door waits for the peer
constexpr int kStallMs = 250;                 // a flush gives up once the peer took nothing for this long

std::vector<std::function<void()>>& restores() {
  static auto* list = new std::vector<std::function<void()>>;
  return *list;
}

void runRestores() {
  auto& list = restores();
  while (!list.empty()) {
    auto restore = std::move(list.back());
    list.pop_back();
    restore();
  }
}

bool lostConnection(int error) {
  return error == EPIPE || error == ECONNRESET || error == EIO || error == ENOTCONN || error == ETIMEDOUT ||
         error == EBADF || error == ENXIO;
}

}  // namespace

void atExitRestore(std::function<void()> restore) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(runRestores); });
  restores().push_back(std::move(restore));
}

bool isSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void makeNonBlocking(int fd) {
  if (isSocket(fd)) return;  // sockets are used with MSG_DONTWAIT instead
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // The descriptor may be shared with the BBS that started us.
  atExitRestore([fd, flags] { fcntl(fd, F_SETFL, flags); });
}

FdLine::FdLine(int inFd, int outFd, pc::Clock& clock)
    : in_(inFd),
      out_fd_(outFd),
      clock_(&clock),
      inSocket_(isSocket(inFd)), outSocket_(isSocket(outFd)), inTerminal_(isatty(inFd)) {}

void FdLine::ensureActive() {
  if (active_) return;
  active_ = true;
  makeNonBlocking(in_);
  if (out_fd_ != in_) makeNonBlocking(out_fd_);
  activate();
}

void FdLine::hangUp() {
  connected_ = false;
  out_.clear();
  outStart_ = 0;
  pc::lineNews();
}

void FdLine::noticeHangUp() {
  if (!connected_) return;
  pollfd p{in_, POLLRDHUP, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) hangUp();
}

bool FdLine::carrier() {
  if (connected_ && (hangupReceived() || peerGone())) hangUp();
  return connected_ && modemCarrier();
}

bool FdLine::peerGone() const {
  return backlog() >= kHighWater && clock_->monotonicMs() - lastProgressMs_ > giveUpMs_;
}

int FdLine::waitFd() const { return connected_ ? in_ : -1; }

bool FdLine::wantsWrite() const { return connected_ && in_ == out_fd_ && backlog() > 0; }

size_t FdLine::read(uint8_t* buffer, size_t max) {
  if (!connected_ || max == 0) return 0;
  ensureActive();
  for (;;) {
    ssize_t n = inSocket_ ? recv(in_, buffer, max, MSG_DONTWAIT) : ::read(in_, buffer, max);
    if (n > 0) return size_t(n);
    if (n == 0) {
      // End of file: the caller went away. A terminal set to return at once
      // (VMIN 0) reads 0 with nothing typed as well; it has hung up only
      // when it says so.
      if (!inTerminal_ || terminalHungUp()) hangUp();
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) hangUp();
    return 0;
  }
}

bool FdLine::terminalHungUp() const {
  pollfd p{in_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

bool FdLine::writeSome() {
  while (outStart_ < out_.size()) {
    const uint8_t* p = out_.data() + outStart_;
    size_t n = out_.size() - outStart_;
    ssize_t w = outSocket_ ? send(out_fd_, p, n, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(out_fd_, p, n);
    if (w > 0) {
      outStart_ += size_t(w);
      lastProgressMs_ = clock_->monotonicMs();
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (w < 0 && !lostConnection(errno)) return false;
    hangUp();
    return true;
  }
  out_.clear();
  outStart_ = 0;
  return true;
}

bool FdLine::waitWritable(int timeoutMs) {
  pollfd p{out_fd_, POLLOUT, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) hangUp();
  // A signal ends the wait: the machine has an exit or hang-up to act on.
  return r > 0;
}

void FdLine::write(const uint8_t* data, size_t length) {
  if (!connected_ || length == 0) return;
  ensureActive();
  if (backlog() == 0) lastProgressMs_ = clock_->monotonicMs();
  out_.insert(out_.end(), data, data + length);
  if (backlog() < kBlock) return;
  writeSome();
  // Compact so the buffer does not creep forward for ever.
  if (outStart_ > 0 && outStart_ >= out_.size() / 2) {
    out_.erase(out_.begin(), out_.begin() + long(outStart_));
    outStart_ = 0;
  }
  while (connected_ && backlog() >= kHardLimit) {
    if (peerGone()) {
      hangUp();
      return;
    }
    pollfd p{out_fd_, POLLOUT, 0};
    int r = poll(&p, 1, 1000);
    if (r < 0) return;  // a signal: the machine has an exit or hang-up to act on
    if (r > 0) writeSome();
  }
}

void FdLine::flush() {
  if (!connected_ || backlog() == 0) return;
  // The stall counts from the peer's last progress, not from this call: a
  // peer that takes nothing costs one wait, not one per flush (the machine
  // flushes before every wait, and an ending door more than once).
  for (;;) {
    if (writeSome() || !connected_) return;
    int left = kStallMs - int(clock_->monotonicMs() - lastProgressMs_);
    if (left <= 0 || !waitWritable(left)) return;
  }
}

bool FdLine::clearToSend() {
  if (peerGone()) hangUp();  // then nothing is held back any more: it all goes nowhere
  return backlog() < kHighWater;
}

}  // namespace host
