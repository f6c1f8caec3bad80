// --console=unix:PATH: the sysop attaches to a running door over a Unix
// socket, sees the local screen and types on the local keyboard.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <deque>
#include <string>

#include "host/ansi_screen_writer.h"
#include "host/console_unix_protocol.h"
#include "host/consoles.h"
#include "host/cp437.h"
#include "host/host.h"
#include "host/key_decoder.h"

namespace host {
namespace {

// More unsent output than this and frames are dropped until the client catches up.
constexpr size_t kBacklogLimit = 256 * 1024;

std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// An exclusive lock on a directory, held while the object lives.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir) : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_;
};

// True when a process accepts connections on the socket at addr. A full
// queue (EAGAIN) is a live listener too.
bool someoneListens(const sockaddr_un& addr) {
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  bool live = connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
  ::close(probe);
  return live;
}

class UnixConsole : public pc::Console {
 public:
  explicit UnixConsole(std::string path) : path_(std::move(path)) { listen(); }
  ~UnixConsole() override { shutdown(); }

  // A watcher's bytes are not waited for, a sysop who comes to take its place is.
  int waitFd() const override { return client_ >= 0 && !watcher_ ? client_ : listener_; }
  bool wantsWrite() const override { return client_ >= 0 && !watcher_ && !out_.empty(); }

  void present(const pc::ScreenView& view) override {
    if (view.text) std::copy(view.text, view.text + text_.size(), text_.begin());
    acceptClients();
    if (client_ >= 0 && !heard_) watcher_ = asksToWatch();
    if (client_ < 0 || watcher_) return;
    flushOut();
    if (client_ < 0) return;
    if (out_.size() > kBacklogLimit) {
      writer_.invalidate();  // repaint fully once it has caught up
      return;
    }
    writer_.frame(view, out_);
    flushOut();
  }

  bool readKey(uint16_t& key) override {
    // A paste decodes to more keys than the BIOS buffer holds: the rest
    // come from here, without a system call each.
    if (decoder_.next(key)) return true;
    acceptClients();
    if (client_ >= 0) {
      uint8_t buf[256];
      ssize_t n = ::read(client_, buf, sizeof buf);
      if (n > 0 && !heard_) {
        heard_ = true;
        watcher_ = std::string_view(reinterpret_cast<char*>(buf), size_t(n)).substr(0, kConsoleWatchRequest.size()) ==
                   kConsoleWatchRequest;
      }
      if (n > 0 && !watcher_) decoder_.feed(buf, size_t(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR)) dropClient();
      if (n <= 0) decoder_.flushPending();
    }
    return decoder_.next(key);
  }

  void bell() override {
    if (client_ < 0) return;
    out_ += '\a';
    flushOut();
  }

  int runShell(const std::string& shell) override;

  void close(std::string_view transcript) override {
    if (client_ >= 0 && !watcher_) {
      out_ += "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?7h";
      out_ += conTextToUtf8(transcript);
      setBlocking(client_);
      flushOut();
    }
    shutdown();
  }

 private:
  void listen();
  void acceptClients();
  bool allowed(int fd);
  void dropClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    heard_ = watcher_ = false;
    out_.clear();
  }
  void flushOut();
  // Whether a new client's first bytes, if they have come, ask only to watch.
  bool asksToWatch() const {
    char buf[kConsoleWatchRequest.size()];
    ssize_t n = recv(client_, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 && std::string_view(buf, size_t(n)) == kConsoleWatchRequest;
  }
  static void setBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK); }
  void shutdown() {
    dropClient();
    if (listener_ >= 0) {
      ::close(listener_);
      listener_ = -1;
      unlink(path_.c_str());
    }
  }

  std::string path_;
  int listener_ = -1;
  int client_ = -1;
  bool heard_ = false;    // the client's first bytes have been looked at
  bool watcher_ = false;  // they were kWatchRequest
  std::string out_;
  AnsiScreenWriter writer_;
  KeyDecoder decoder_;
  std::array<uint8_t, 4000> text_{};  // the text screen last presented
};

// Ends a shell that nobody can use any more: hang-up first, as a closed
// terminal would, then SIGKILL for one that ignores it.
void endShell(pid_t pid, int& status) {
  kill(-pid, SIGHUP);
  kill(pid, SIGCONT);
  for (int waited = 0; waited < 2000; waited += 50) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(50'000);
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void UnixConsole::listen() {
  sockaddr_un addr{};
  if (path_.empty() || path_.size() >= sizeof addr.sun_path)
    throw UsageError("console socket path is empty or too long: " + path_);
  std::string dir = parentOf(path_);
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw UsageError("console socket directory does not exist: " + dir);
  // Anyone who could write the directory could swap the socket under us.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_uid != geteuid() && st.st_uid != 0))
    throw UsageError("console socket directory is writable by others: " + dir);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path_.c_str(), path_.size());
  // Doors starting at once take turns: between the look at an old socket
  // and the new one listening, no other door may replace it.
  DirectoryLock turn(dir);
  if (lstat(path_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
      throw UsageError("refusing to replace " + path_ + ": not a socket of this user");
    // A socket that a live door still accepts on stays that door's; only a
    // stale one, left by a door that is gone, is replaced.
    if (someoneListens(addr)) throw UsageError("console socket " + path_ + " is in use by a running door");
    unlink(path_.c_str());
  }
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw UsageError(std::string("console socket: ") + std::strerror(errno));
  mode_t old = umask(0177);
  int rc = bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (rc != 0 || chmod(path_.c_str(), 0600) != 0 || ::listen(listener_, 4) != 0) {
    std::string why = std::strerror(errno);
    ::close(listener_);
    listener_ = -1;
    throw UsageError("console socket " + path_ + ": " + why);
  }
}

bool UnixConsole::allowed(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid() || cred.uid == 0;
}

void UnixConsole::acceptClients() {
  if (listener_ < 0) return;
  for (;;) {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string_view refusal;
    if (!allowed(fd)) refusal = kConsoleOtherUser;
    else if (client_ >= 0 && !watcher_) refusal = kConsoleSysopAttached;
    if (!refusal.empty()) {
      [[maybe_unused]] ssize_t n = ::write(fd, refusal.data(), refusal.size());
      ::close(fd);
      continue;
    }
    if (client_ >= 0) {  // a watcher, told why it goes
      [[maybe_unused]] ssize_t n = ::write(client_, kConsoleSysopAttached.data(), kConsoleSysopAttached.size());
      dropClient();
    }
    client_ = fd;
    out_.clear();
    writer_.invalidate();
  }
}

void UnixConsole::flushOut() {
  while (client_ >= 0 && !out_.empty()) {
    ssize_t n = ::send(client_, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      out_.erase(0, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      dropClient();
    }
  }
}

// The shell runs on a pseudo-terminal bridged to the attached client. It
// lasts as long as the sysop does: a client gone ends it.
int UnixConsole::runShell(const std::string& shell) {
  acceptClients();
  if (client_ < 0 || watcher_) return -1;
  setBlocking(client_);
  out_ += shellScreen(text_);
  flushOut();
  winsize ws{25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  int status = 0;
  bool exited = false;
  // A child of the shell may keep the terminal open after the shell has
  // gone, so the shell itself is looked at too.
  while (client_ >= 0 && !(exited = waitpid(pid, &status, WNOHANG) == pid)) {
    pollfd fds[2] = {{master, POLLIN, 0}, {client_, POLLIN, 0}};
    if (poll(fds, 2, 250) < 0 && errno != EINTR) break;
    char buf[4096];
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out_.append(buf, size_t(n));
      flushOut();
    }
    if (client_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = ::read(client_, buf, sizeof buf);
      if (n <= 0) dropClient();
      else if (::write(master, buf, size_t(n)) < 0) break;
    }
  }
  ::close(master);
  if (!exited) endShell(pid, status);
  if (client_ >= 0) fcntl(client_, F_SETFL, fcntl(client_, F_GETFL) | O_NONBLOCK);
  writer_.invalidate();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::unique_ptr<pc::Console> makeUnixConsole(const std::string& path) {
  return std::make_unique<UnixConsole>(path);
}

}  // namespace host
