// rezadi --attach=PATH: relays this terminal to a door's unix: console.
// Ctrl-] then q detaches; Ctrl-] twice sends one Ctrl-].
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/attach.h"
#include "host/host.h"

namespace host {

// The escape state outlives the call, so Ctrl-] and q may arrive in separate reads. "ab", Ctrl-],
// "qcd" yields the keys "ab" and true, and "cd" is dropped. Any other key after Ctrl-] is
// swallowed along with it.
bool AttachInput::take(const char* data, size_t length, std::string& keys) {
  for (size_t i = 0; i < length; ++i) {
    char c = data[i];
    if (escaped_) {
      escaped_ = false;
      if (c == 'q' || c == 'Q') return true;
      if (c == kEscape) keys += c;
    } else if (c == kEscape) {
      escaped_ = true;
    } else {
      keys += c;
    }
  }
  return false;
}

namespace {

termios savedTerminal;
bool terminalSaved = false;
volatile sig_atomic_t stopRequested = 0;

void restoreTerminal() {
  // Called both at the end of attachConsole and at exit; the flag makes the second call do
  // nothing.
  if (!terminalSaved) return;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  // Besides colours and cursor this turns autowrap on again, which AnsiScreenWriter switches off.
  static constexpr char kReset[] = "\x1b[0m\x1b[?25h\x1b[?7h\r\n";
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  terminalSaved = false;
}

void onSignal(int) { stopRequested = 1; }

// Serves both the socket and standard output: send avoids SIGPIPE on a socket, and ENOTSOCK falls
// back to write. Short writes go on with the remainder.
bool writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

}  // namespace

// Returns 2 for an unusable path, 1 when connecting or polling fails, and 0 when the user
// detaches, the door closes or a signal stops the loop.
int attachConsole(const std::string& path) {
  sockaddr_un addr{};
  // A path that fills sun_path is refused too, as no room would be left for its NUL.
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    std::fprintf(stderr, "rezadi: bad console socket path\n");
    return 2;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::fprintf(stderr, "rezadi: cannot attach to %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
    terminalSaved = true;
    // Registered before raw mode is set, so a normal exit from here on restores the terminal.
    std::atexit(restoreTerminal);
    termios raw = savedTerminal;
    // In raw mode Ctrl-C and the like arrive as plain bytes and go to the door instead of raising
    // signals here.
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Raw mode no longer turns a newline into CR LF, hence the explicit \r.
  std::fprintf(stderr, "attached to %s; Ctrl-] q detaches\r\n", path.c_str());

  AttachInput input;
  int result = 0;
  bool inputOpen = true;
  while (!stopRequested) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, short(inputOpen ? POLLIN : 0), 0}};
    if (poll(fds, 2, -1) < 0) {
      // A signal interrupts poll; going round again lets the loop condition see stopRequested.
      if (errno == EINTR) continue;
      result = 1;
      break;
    }
    char buf[4096];
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;  // the door ended or refused us
      if (!writeAll(STDOUT_FILENO, buf, size_t(n))) break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        inputOpen = false;
        continue;
      }
      std::string keys;
      bool detach = input.take(buf, size_t(n), keys);
      // Keys typed ahead of the detach sequence are still delivered before the loop ends.
      if (!keys.empty() && !writeAll(fd, keys.data(), keys.size())) break;
      if (detach) break;
    }
  }
  close(fd);
  restoreTerminal();
  return result;
}

}  // namespace host
