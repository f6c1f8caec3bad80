// serial:DEVICE: a real serial port, its speed, format and modem lines those
// the door programs into the UART.
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "host/host.h"
#include "host/line_fd.h"
#include "host/lines.h"

namespace host {
namespace {

constexpr uint64_t kModemRefreshMs = 10;  // the door reads the modem status very often

struct Speed {
  long bps;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{50, B50},       {75, B75},       {110, B110},     {134, B134},
                             {150, B150},     {200, B200},     {300, B300},     {600, B600},
                             {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},
                             {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
                             {115200, B115200}};

class SerialLine : public FdLine {
 public:
  SerialLine(int fd, pc::Clock& clock) : FdLine(fd, fd, clock) {}

  void setSpeed(long bps) override {
    // The nearest speed the device has at or below the asked one.
    speed_t code = kSpeeds[0].code;
    for (const Speed& s : kSpeeds)
      if (s.bps <= bps) code = s.code;
    termios t;
    if (tcgetattr(inFd(), &t) != 0) return;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    tcsetattr(inFd(), TCSANOW, &t);
  }

  void setFormat(int dataBits, char parity, int stopBits) override {
    termios t;
    if (tcgetattr(inFd(), &t) != 0) return;
    static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    t.c_cflag |= kSizes[(dataBits - 5) & 3];
    if (parity != 'N') t.c_cflag |= PARENB;
    if (parity == 'O' || parity == 'M') t.c_cflag |= PARODD;
    if (parity == 'M' || parity == 'S') t.c_cflag |= CMSPAR;
    if (stopBits == 2) t.c_cflag |= CSTOPB;
    tcsetattr(inFd(), TCSANOW, &t);
  }

  void setModemControl(bool dtr, bool rts) override {
    int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    // A pseudo-terminal has no modem lines; that is not an error here.
    if (set) ioctl(inFd(), TIOCMBIS, &set);
    if (clear) ioctl(inFd(), TIOCMBIC, &clear);
  }

  bool clearToSend() override { return FdLine::clearToSend() && (lines() & TIOCM_CTS); }

 protected:
  bool modemCarrier() override { return lines() & TIOCM_CD; }

 private:
  int lines() {
    uint64_t now = clock().monotonicMs();
    if (hasLines_ && now - readAt_ < kModemRefreshMs) return lines_;
    readAt_ = now;
    int value = 0;
    // Without modem lines (a pty standing in for the device) the line counts
    // as connected and clear to send.
    lines_ = ioctl(inFd(), TIOCMGET, &value) == 0 ? value : (TIOCM_CD | TIOCM_CTS);
    hasLines_ = true;
    return lines_;
  }

  int lines_ = 0;
  bool hasLines_ = false;
  uint64_t readAt_ = 0;
};

}  // namespace

std::unique_ptr<pc::LineEndpoint> makeSerialLine(const std::string& device, pc::Clock& clock) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw UsageError("serial:" + device + ": " + std::strerror(errno));
  termios t;
  if (tcgetattr(fd, &t) != 0) {
    close(fd);
    throw UsageError("serial:" + device + ": not a serial device");
  }
  cfmakeraw(&t);
  // CLOCAL: reads do not depend on DCD, the door watches it itself. No
  // HUPCL: closing the device must not drop DTR, the BBS keeps the call.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~tcflag_t(HUPCL | CRTSCTS);
  // With VMIN 0 an empty non-blocking read returns 0, which reads as a
  // hang-up; with 1 it is EAGAIN, and only a real hang-up ends the line.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
  return std::make_unique<SerialLine>(fd, clock);
}

}  // namespace host
