// A resident FOSSIL driver (revision 5, functions 00h-0Fh) on interrupt 14h,
// over the COM ports' host endpoints, with buffers of its own. Like the real
// drivers it only touches a port between initialise (04h) and deinitialise
// (05h).
#include <algorithm>
#include <array>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/fossil_calls.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr size_t kReceiveSize = 4096;
constexpr uint16_t kSignature = 0x1954;
constexpr uint8_t kHighestFunction = 0x0F;
constexpr int kWaitMs = 55;
constexpr uint8_t kXon = 0x11, kXoff = 0x13;

// Speed bits 7-5 of function 00h.
constexpr long kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};

class FossilPort : public Pollable, public detail::FossilHead {
 public:
  FossilPort(int com, LineEndpoint& line) : line_(line), com_(com) {}

  bool active() const { return active_; }

  // Only an initialised port moves data, so only then does the machine
  // visit it around its waits.
  void initialise() {
    if (!active_) addPollable(this, false);
    active_ = true;
    detail::activeFossils[com_ - 1] = this;
    spins = 0;
    setDtr(true);
  }
  void deinitialise() {
    drain();
    if (active_) removePollable(this);
    active_ = false;
    detail::activeFossils[com_ - 1] = nullptr;
  }

  void setLine(uint8_t code) {
    line_.setSpeed(kSpeeds[code >> 5]);
    static constexpr char kParity[4] = {'N', 'O', 'N', 'E'};
    line_.setFormat(5 + (code & 3), kParity[(code >> 3) & 3], (code & 0x04) ? 2 : 1);
  }

  void setDtr(bool on) {
    dtr_ = on;
    line_.setModemControl(dtr_, true);
    lineStatus.stale();
  }
  void setFlowControl(uint8_t flags) {
    xonXoff_ = flags & 0x01;
    cts_ = flags & 0x02;
    if (!xonXoff_) held_ = false;
  }

  bool transmitNoWait(uint8_t c) {
    if (txCount == detail::kFossilTransmitSize) [[unlikely]] {
      push();
      if (txCount == detail::kFossilTransmitSize) return false;
    }
    tx[txCount++] = c;
    if (++sinceLook == detail::kFossilLookEveryBytes) [[unlikely]]
      look();
    return true;
  }
  // Function 01h.
  bool transmitCall(REGS& regs) { return shortTransmit(regs.h.al, regs.x.ax) || transmitCallLong(regs); }
  void transmitWait(uint8_t c) {
    if (!transmitNoWait(c)) [[unlikely]]
      waitForRoom(c);
  }
  // -1: carrier gone and nothing buffered (the time-out of the BIOS form).
  int receiveWait() {
    while (rxCount == 0) {
      if (!carrier()) return -1;
      wait();
    }
    uint8_t c = rx_[rxHead_];
    rxHead_ = (rxHead_ + 1) % kReceiveSize;
    --rxCount;
    return c;
  }
  int peek() const { return rxCount == 0 ? -1 : rx_[rxHead_]; }
  void purgeInput() { rxCount = 0; }
  void purgeOutput() { txCount = 0; }
  void flushOutput() {
    while (txCount != 0 && carrier()) {
      push();
      if (txCount != 0) wait();
    }
    line_.flush();
    lineStatus.stale();
  }

  using FossilHead::status;
  uint16_t status() { return status(carrier()); }

  // Function 03h. A program asking for the status over and over with
  // nothing new is waiting for the caller: let the machine wait with it.
  bool statusCall(REGS& regs) { return shortStatus(regs.x.ax) || statusCallLong(regs); }

  // Any other call is the program doing something: not a wait.
  void busy() { spins = 0; }

  // An ending program waits for nobody: its caller counts as gone.
  bool carrier() { return !exitOverdue() && lineStatus.carrier(line_); }

  // Pollable
  void poll() override {}
  void beforeWait() override {
    if (!active_) return;
    push();
    line_.flush();
    lineStatus.stale();
  }
  void afterWait() override {
    spins = 0;
    if (!active_) return;
    if (rxCount == kReceiveSize) {
      line_.noticeHangUp();
      return;
    }
    uint8_t buffer[512];
    while (rxCount < kReceiveSize) {
      size_t n = line_.read(buffer, std::min(sizeof buffer, kReceiveSize - rxCount));
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) take(buffer[i]);
    }
  }
  const Waitable* waitSource() override {
    if (!active_) return nullptr;
    // A full buffer would make a readable descriptor wake every wait at
    // once; a hang-up still does.
    if (rxCount == kReceiveSize) return &hangUpOnly_;
    return &line_;
  }

 private:
  void take(uint8_t c) {
    if (xonXoff_ && c == kXoff) {
      held_ = true;
    } else if (xonXoff_ && c == kXon) {
      held_ = false;
    } else {
      rx_[(rxHead_ + rxCount++) % kReceiveSize] = c;
    }
  }

  // Hands buffered output to the endpoint while flow control allows; an
  // ending program's output that is still held is dropped.
  void push() {
    if (txCount == 0) return;
    if (exitOverdue()) {
      txCount = 0;
      return;
    }
    if (held_ || (cts_ && !lineStatus.clearToSend(line_))) return;
    line_.write(tx.data(), txCount);
    txCount = 0;
    lineStatus.stale();
  }

  // Between two waits as well, so that an XOFF holds a long screen within a
  // kilobyte and not only from the next wait on.
  [[gnu::noinline]] void look() {
    sinceLook = 0;
    afterWait();
    beforeWait();
  }

  void drain() {
    push();
    line_.flush();
    lineStatus.stale();
  }

  // Waits for room like the real driver, but not for a caller who is gone.
  [[gnu::noinline]] void waitForRoom(uint8_t c) {
    while (!transmitNoWait(c)) {
      if (!carrier()) return;
      wait();
    }
  }

  [[gnu::noinline]] bool statusCallLong(REGS& regs) {
    regs.x.ax = status();
    if (countStatus(regs.x.ax)) [[unlikely]]
      wait();
    return true;
  }
  [[gnu::noinline]] bool transmitCallLong(REGS& regs) {
    busy();
    transmitWait(regs.h.al);
    regs.x.ax = status();
    return true;
  }

  // Blocks on the host even inside another wait (an exit routine that runs
  // from one): returning at once would spin with nothing read any more.
  [[gnu::noinline]] void wait() {
    spins = 0;
    idle(kWaitMs);
  }

  LineEndpoint& line_;

  int com_;
  HangUpWatch hangUpOnly_{line_};
  bool active_ = false;
  bool dtr_ = false;
  bool xonXoff_ = false, cts_ = false, held_ = false;
  size_t rxHead_ = 0;
  std::array<uint8_t, kReceiveSize> rx_;
};

// One for each COM port with a line; they live with the machine.
constinit std::array<FossilPort*, 4> ports{};

FossilPort* portFor(uint16_t dx) { return dx <= 3 ? ports[dx] : nullptr; }

void keyboard(REGS& regs, bool wait) {
  REGS in{}, out{};
  if (!wait) {
    in.h.ah = 0x01;
    int86(0x16, &in, &out);
    regs.x.ax = (out.x.flags & 0x40) ? 0xFFFF : out.x.ax;  // ZF: no key
  } else {
    in.h.ah = 0x00;
    int86(0x16, &in, &out);
    regs.x.ax = out.x.ax;
  }
}

[[gnu::noinline]] bool otherCall(REGS& regs) {
  uint8_t function = regs.h.ah;
  if (function > kHighestFunction) return false;
  if (function == 0x0D || function == 0x0E) {
    keyboard(regs, function == 0x0E);
    return true;
  }
  if (function == 0x04 && regs.x.dx == 0x00FF) {  // no port: just the driver's presence
    regs.x.ax = kSignature;
    regs.x.bx = uint16_t(0x05 << 8 | kHighestFunction);
    return true;
  }
  FossilPort* p = portFor(regs.x.dx);
  if (!p) {
    regs.x.ax = 0;
    return true;
  }
  if (function == 0x04) {
    p->initialise();
    regs.x.ax = kSignature;
    regs.x.bx = uint16_t(0x05 << 8 | kHighestFunction);
    return true;
  }
  if (!p->active() && function != 0x07) {
    regs.x.ax = 0;
    return true;
  }
  p->busy();
  switch (function) {
    case 0x00:
      p->setLine(regs.h.al);
      regs.x.ax = p->status();
      break;
    case 0x02: {
      int c = p->receiveWait();
      regs.x.ax = c < 0 ? 0x8000 : uint16_t(c);
      break;
    }
    case 0x05: p->deinitialise(); break;
    case 0x06: p->setDtr(regs.h.al == 1); break;
    case 0x07:
      regs.h.al = 0x1C;  // the user timer tick vector
      regs.h.ah = 18;
      regs.x.dx = 55;
      break;
    case 0x08: p->flushOutput(); break;
    case 0x09: p->purgeOutput(); break;
    case 0x0A: p->purgeInput(); break;
    case 0x0B: regs.x.ax = p->transmitNoWait(regs.h.al) ? 1 : 0; break;
    case 0x0C: {
      int c = p->peek();
      regs.x.ax = c < 0 ? 0xFFFF : uint16_t(c);
      break;
    }
    case 0x0F: p->setFlowControl(regs.h.al); break;
  }
  return true;
}

}  // namespace

namespace detail {

constinit std::array<FossilHead*, 4> activeFossils{};

bool fossilService(REGS& regs, SREGS&) {
  if (FossilHead* head = activeFossil(regs.x.dx)) {
    auto* p = static_cast<FossilPort*>(head);
    if (regs.h.ah == 0x03) return p->statusCall(regs);
    if (regs.h.ah == 0x01) return p->transmitCall(regs);
  }
  return otherCall(regs);
}

}  // namespace detail

void bootFossil() {
  static bool booted = false;
  if (booted || !options().fossil) return;
  booted = true;
  for (int com = 1; com <= 4; ++com)
    if (LineEndpoint* l = line(com)) ports[com - 1] = new FossilPort(com, *l);
  installService(0x14, detail::fossilService);
  atPowerOff([] {
    booted = false;
    for (FossilPort*& p : ports) {
      delete p;
      p = nullptr;
    }
    detail::activeFossils = {};
  });
  // A short jump over the signature word (offset 6) and the highest function
  // number (offset 8), as the drivers lay out their entry.
  setServiceCode(0x14, {0xEB, 0x07, 0x90, 0x90, 0x90, 0x90, 0x54, 0x19, kHighestFunction, 0xCF});
}

}  // namespace pc
