// vt: the Linux console's own tone generator (KIOCSOUND), where the console
// lets us use it.
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/speakers.h"

namespace host {
namespace {

constexpr unsigned long kClockHz = 1193180;

class VtSpeaker : public pc::SpeakerSink {
 public:
  explicit VtSpeaker(int fd) : fd_(fd) {}
  ~VtSpeaker() override { close(); }

  void tone(uint64_t, unsigned hz) override {
    if (fd_ < 0) return;
    unsigned long count = hz ? kClockHz / hz : 0;
    if (ioctl(fd_, KIOCSOUND, count) != 0) {
      speakerWarning("vt", std::string("the console refused a tone: ") + std::strerror(errno));
      close();
    }
  }

  void close() override {
    if (fd_ < 0) return;
    ioctl(fd_, KIOCSOUND, 0UL);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<pc::SpeakerSink> makeVtSpeaker() {
  // The controlling terminal when it is a virtual console, else the
  // foreground console, as far as permissions allow.
  int lastError = 0;
  for (const char* path : {"/dev/tty", "/dev/tty0", "/dev/console"}) {
    int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    if (ioctl(fd, KIOCSOUND, 0UL) == 0) return std::make_unique<VtSpeaker>(fd);
    lastError = errno;
    ::close(fd);
  }
  speakerWarning("vt", std::string("no Linux console allows tones here: ") + std::strerror(lastError));
  return nullptr;
}

}  // namespace host
