// stdio and fd:N: the descriptors a BBS hands to its door.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "host/host.h"
#include "host/line_fd.h"
#include "host/lines.h"

namespace host {
namespace {

class StdioLine : public FdLine {
 public:
  explicit StdioLine(pc::Clock& clock) : FdLine(STDIN_FILENO, STDOUT_FILENO, clock) {}

 protected:
  // A terminal carries the caller's bytes unchanged: no echo, no line
  // editing, no signals from the keyboard, no output translation. It keeps
  // cfmakeraw's VMIN 1: with nothing typed a non-blocking read is EAGAIN,
  // and the idle wait sleeps until a key comes.
  void activate() override {
    static bool done = false;
    termios saved;
    if (done || !isatty(inFd()) || tcgetattr(inFd(), &saved) != 0) return;
    done = true;
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(inFd(), TCSANOW, &raw);
    int fd = inFd();
    atExitRestore([fd, saved] { tcsetattr(fd, TCSADRAIN, &saved); });
  }
};

}  // namespace

std::unique_ptr<pc::LineEndpoint> makeStdioLine(pc::Clock& clock) { return std::make_unique<StdioLine>(clock); }

std::unique_ptr<pc::LineEndpoint> makeDescriptorLine(int fd, pc::Clock& clock) {
  int flags = fcntl(fd, F_GETFD);
  if (fd < 0 || flags < 0) throw UsageError("fd:" + std::to_string(fd) + " is not an open descriptor");
  // Ours alone: a program the door starts never inherits the caller's line.
  fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  return std::make_unique<FdLine>(fd, fd, clock);
}

}  // namespace host
