// The 8250/16550 serial controller of each COM port. The register side is the
// chip as the door programs it; the line side is the port's host endpoint.
// Host input is read only around idle waits and every kilobyte of output,
// output is handed to the endpoint a kilobyte at a time, and the modem lines
// are kept as state: a port access costs no host work at all.
#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <utility>

#include "pc/devices.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr size_t kFifoSize = 16;
// Host bytes taken per wait: small enough that one burst cannot overrun the
// door's receive ring between two of its reads; the rest waits in the host.
constexpr size_t kHostQueueMax = 512;
// Status reads that see nothing new before the model lets the machine wait
// (the guest is spinning on XOFF, CTS or a receive time-out).
constexpr int kSpinLimit = 16;
constexpr int kSpinWaitMs = 55;  // one BIOS tick
// Output between two looks at the line's input: an XOFF from the caller
// holds the rest of a long screen, not only what follows the next wait.
constexpr size_t kLookEveryBytes = 1024;

enum : uint8_t {
  kIerData = 0x01, kIerThre = 0x02, kIerLine = 0x04, kIerModem = 0x08,
  kLcrDlab = 0x80,
  kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08, kMcrLoop = 0x10,
  kLsrData = 0x01, kLsrOverrun = 0x02, kLsrThre = 0x20, kLsrTemt = 0x40,
  kMsrCts = 0x10, kMsrDsr = 0x20, kMsrRi = 0x40, kMsrDcd = 0x80,
};

// The chip's receive FIFO.
class Fifo {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  void push(uint8_t c) { bytes_[(head_ + count_++) % kFifoSize] = c; }
  uint8_t pop() {
    uint8_t c = bytes_[head_];
    head_ = (head_ + 1) % kFifoSize;
    --count_;
    return c;
  }
  void clear() { count_ = 0; }
  void keepOldest(size_t n) { count_ = std::min(count_, n); }

 private:
  std::array<uint8_t, kFifoSize> bytes_{};
  size_t head_ = 0, count_ = 0;
};

// Each register is a port device of its own, so an access reaches the
// chip's handler for that register without a look at the offset. The
// register is part of the chip's object: the chip is found from it without
// a pointer.
template <class Chip, int Offset>
class RegisterPort : public PortDevice {
 public:
  uint8_t in(uint16_t) final { return chip().read(Offset); }
  void out(uint16_t, uint8_t value) final { chip().write(Offset, value); }

 private:
  Chip& chip() { return static_cast<Chip&>(*this); }
};

template <class Chip, class Offsets>
class RegisterPorts;
template <class Chip, int... Offsets>
class RegisterPorts<Chip, std::integer_sequence<int, Offsets...>> : public RegisterPort<Chip, Offsets>... {
 protected:
  void mapRegisters(uint16_t base) {
    (mapPorts(uint16_t(base + Offsets), uint16_t(base + Offsets), static_cast<RegisterPort<Chip, Offsets>*>(this)),
     ...);
  }
};

class Uart : public Pollable, public RegisterPorts<Uart, std::make_integer_sequence<int, 8>> {
 public:
  Uart(LineEndpoint& line, uint16_t base, int irqLine) : line_(line), irq_(irqLine) {
    mapRegisters(base);
  }
  void setIrqLine(int irqLine) {
    setIrq(irq_, false);
    irqLevel_ = false;
    irq_ = irqLine;
    updateIrq();
  }

  // The request line follows every change of what it depends on, so a read
  // that changes nothing leaves it alone. Inline: each register's port has
  // its own copy with the switch decided. The status registers and the
  // holding register, which a driver touches for every byte, take a short
  // way when nothing but the byte itself is going on.
  [[gnu::always_inline]] uint8_t read(int offset) {
    uint8_t value;
    switch (offset) {
      case 0:
        spins_ = 0;
        if (lcr_ & kLcrDlab) return uint8_t(divisor_);
        value = receive();
        updateIrq();
        return value;
      case 1:
        spins_ = 0;
        return (lcr_ & kLcrDlab) ? uint8_t(divisor_ >> 8) : ier_;
      case 2:
        spins_ = 0;
        value = identify();
        updateIrq();
        return value;
      case 3: spins_ = 0; return lcr_;
      case 4: spins_ = 0; return mcr_;
      case 5:
        if (overrun_) [[unlikely]]
          return lineStatusInFull();
        return noteStatusRead(lineStatus());
      case 6:
        if (linesMayHaveChanged() || msrDelta_) [[unlikely]]
          return modemStatusInFull();
        return noteStatusRead(lastMsr_);
      case 7: spins_ = 0; return scratch_;
    }
    return 0xFF;
  }

  [[gnu::always_inline]] void write(int offset, uint8_t value) {
    spins_ = 0;
    switch (offset) {
      case 0:
        if (lcr_ & kLcrDlab) {
          divisor_ = uint16_t((divisor_ & 0xFF00) | value);
          return;
        }
        transmit(value);
        return;
      case 1:
        if (lcr_ & kLcrDlab) {
          divisor_ = uint16_t((divisor_ & 0x00FF) | (value << 8));
        } else {
          // Enabling the transmitter interrupt with the holding register
          // empty raises it at once, as the 16550 does.
          if ((value & kIerThre) && !(ier_ & kIerThre)) threPending_ = true;
          ier_ = value & 0x0F;
          // Modem status interrupts need the lines watched between accesses.
          pollAtEntries(this, ier_ & kIerModem);
        }
        break;
      case 2: fifoControl(value); break;
      case 3: lineControl(value); return;
      case 4:
        // The driver sets the same lines again before every byte.
        if ((value & 0x1F) == mcr_ && linesApplied_) [[likely]]
          return;
        return modemControl(value & 0x1F);
      case 7: scratch_ = value; return;
    }
    updateIrq();
  }

  // Only while modem status interrupts are on: a change of the lines raises
  // one without a register access.
  void poll() override {
    noteModemLines();
    updateIrq();
  }

  void beforeWait() override {
    handOver();
    line_.flush();
    lineStatus_.stale();
  }

  void afterWait() override {
    spins_ = 0;
    if (!inUse() || (mcr_ & kMcrLoop)) return;
    size_t room = kHostQueueMax - std::min(hostQueue_.size(), kHostQueueMax);
    if (room == 0) {
      line_.noticeHangUp();
      return;
    }
    uint8_t buffer[kHostQueueMax];
    size_t n = line_.read(buffer, room);
    hostQueue_.insert(hostQueue_.end(), buffer, buffer + n);
    refill();
    updateIrq();
  }

  const Waitable* waitSource() override {
    if (!inUse()) return nullptr;
    // A full queue would make a readable descriptor wake every wait at once;
    // a hang-up still does.
    if (hostQueue_.size() >= kHostQueueMax) return &hangUpOnly_;
    return &line_;
  }

 private:
  // Someone has the port open: interrupts on, or ready to receive. A UART
  // nobody set up, or one closed with only DTR left up to keep the call,
  // leaves the line's input to whoever else uses it (the FOSSIL service).
  bool inUse() const { return ier_ != 0 || (mcr_ & (kMcrRts | kMcrOut2)) != 0; }
  bool fifoOn() const { return fcr_ & 0x01; }
  size_t fifoCapacity() const { return fifoOn() ? kFifoSize : 1; }
  size_t trigger() const {
    static constexpr size_t kLevels[4] = {1, 4, 8, 14};
    return fifoOn() ? kLevels[fcr_ >> 6] : 1;
  }

  void refill() {
    while (!hostQueue_.empty() && rxFifo_.size() < fifoCapacity()) {
      rxFifo_.push(hostQueue_.front());
      hostQueue_.pop_front();
    }
  }

  [[gnu::noinline]] uint8_t receive() {
    if (rxFifo_.empty()) return lastReceived_;
    lastReceived_ = rxFifo_.pop();
    refill();
    // Reading the buffer restarts the chip's time-out: its interrupt output
    // falls and rises again while data remains, a fresh edge for the 8259,
    // so bytes a handler leaves behind are taken at the next interrupt.
    lowerIrq();
    return lastReceived_;
  }

  void transmit(uint8_t value) {
    // The usual byte: no loopback, no ending, room before the next
    // hand-over, and a request line that stays low.
    if (!(mcr_ & kMcrLoop) && !detail::exiting && txCount_ + 1 < tx_.size() && !irqLevel_ &&
        !(ier_ & kIerThre)) [[likely]] {
      tx_[txCount_++] = value;
      threPending_ = true;
      return;
    }
    transmitInFull(value);
  }

  [[gnu::noinline]] void transmitInFull(uint8_t value) {
    threPending_ = false;
    if (mcr_ & kMcrLoop) [[unlikely]] {
      if (rxFifo_.size() < fifoCapacity()) rxFifo_.push(value);
      else overrun_ = true;
    } else if (!exitOverdue()) {
      tx_[txCount_++] = value;
      if (txCount_ == tx_.size()) [[unlikely]]
        look();
    }
    // The byte leaves at once, so the holding register is empty again: the
    // request line falls and rises again for whatever is still pending.
    // Low and with nothing to raise it, it stays as it is.
    if (irqLevel_ || (ier_ & kIerThre) || (mcr_ & kMcrLoop)) {
      lowerIrq();
      threPending_ = true;
      updateIrq();
    } else {
      threPending_ = true;
    }
  }

  bool dataInterrupt() const { return (ier_ & kIerData) && !rxFifo_.empty(); }

  [[gnu::noinline]] uint8_t identify() {
    uint8_t fifoBits = fifoOn() ? 0xC0 : 0x00;
    if ((ier_ & kIerLine) && overrun_) return fifoBits | 0x06;
    if (dataInterrupt()) {
      // Below the trigger level with nothing more arriving: a time-out.
      bool timeout = fifoOn() && rxFifo_.size() < trigger() && hostQueue_.empty();
      return fifoBits | (timeout ? 0x0C : 0x04);
    }
    if ((ier_ & kIerThre) && threPending_) {
      threPending_ = false;  // reading the identification clears it
      return fifoBits | 0x02;
    }
    if ((ier_ & kIerModem) && msrDelta_) return fifoBits | 0x00;
    return fifoBits | 0x01;
  }

  [[gnu::noinline]] void fifoControl(uint8_t value) {
    if (value & 0x02) rxFifo_.clear();
    fcr_ = value & 0xC1;
    if (!fifoOn()) fcr_ = 0;
    rxFifo_.keepOldest(fifoCapacity());
    refill();
  }

  [[gnu::noinline]] void lineControl(uint8_t value) {
    bool latchClosed = (lcr_ & kLcrDlab) && !(value & kLcrDlab);
    lcr_ = value;
    if (value & kLcrDlab) return;
    if (latchClosed && divisor_ != 0) line_.setSpeed(115200L / divisor_);
    if ((value & 0x3F) != appliedFormat_) {
      static constexpr char kParity[8] = {'N', 'O', 'N', 'E', 'N', 'M', 'N', 'S'};
      line_.setFormat(5 + (value & 3), kParity[(value >> 3) & 7], (value & 0x04) ? 2 : 1);
      appliedFormat_ = value & 0x3F;
    }
  }

  [[gnu::noinline]] void modemControl(uint8_t value) {
    bool linesChanged = ((value ^ mcr_) & (kMcrDtr | kMcrRts)) != 0 || !linesApplied_;
    mcr_ = value;
    if (linesChanged && !(value & kMcrLoop)) {
      line_.setModemControl(value & kMcrDtr, value & kMcrRts);
      linesApplied_ = true;
      lineStatus_.stale();
    }
    noteModemLines();
    updateIrq();
  }

  uint8_t lineStatus() const {
    uint8_t v = kLsrThre | kLsrTemt;
    if (!rxFifo_.empty()) v |= kLsrData;
    if (overrun_) v |= kLsrOverrun;
    return v;
  }

  uint8_t modemLines() {
    if (mcr_ & kMcrLoop) [[unlikely]] {
      uint8_t v = 0;
      if (mcr_ & kMcrRts) v |= kMsrCts;
      if (mcr_ & kMcrDtr) v |= kMsrDsr;
      if (mcr_ & kMcrOut1) v |= kMsrRi;
      if (mcr_ & kMcrOut2) v |= kMsrDcd;
      return v;
    }
    // An ending program waits for nobody: its caller counts as gone.
    if (exitOverdue()) return kMsrDsr | kMsrCts;
    uint8_t v = kMsrDsr;
    if (lineStatus_.clearToSend(line_)) v |= kMsrCts;
    if (lineStatus_.carrier(line_)) v |= kMsrDcd;
    return v;
  }

  static uint8_t deltas(uint8_t before, uint8_t now) {
    uint8_t changed = before ^ now;
    uint8_t d = 0;
    if (changed & kMsrCts) d |= 0x01;
    if (changed & kMsrDsr) d |= 0x02;
    if ((before & kMsrRi) && !(now & kMsrRi)) d |= 0x04;  // trailing edge of ring
    if (changed & kMsrDcd) d |= 0x08;
    return d;
  }

  // The delta bits of the modem status remember every change since it was
  // last read.
  void noteModemLines() {
    uint8_t msr = modemLines();
    if (msr == lastMsr_) [[likely]]
      return;
    noteChange(msr);
  }
  [[gnu::noinline]] void noteChange(uint8_t msr) {
    msrDelta_ |= deltas(lastMsr_, msr);
    lastMsr_ = msr;
  }

  // The lines as last seen hold until news, a loopback or an ending.
  bool linesMayHaveChanged() const { return !lineStatus_.current() || (mcr_ & kMcrLoop) || detail::exiting; }

  // Reading the modem status reports the changes since the last read once.
  [[gnu::noinline]] uint8_t modemStatusInFull() {
    if (linesMayHaveChanged()) noteModemLines();
    uint8_t value = uint8_t(lastMsr_ | msrDelta_);
    if (msrDelta_) {
      msrDelta_ = 0;
      updateIrq();
    }
    return noteStatusRead(value);
  }

  [[gnu::noinline]] uint8_t lineStatusInFull() {
    uint8_t value = lineStatus();
    if (overrun_) {
      overrun_ = false;
      updateIrq();
    }
    return noteStatusRead(value);
  }

  // A guest reading the same status over and over is waiting (for XON, CTS
  // or a byte): the machine waits on the host with it, even when this read
  // comes from inside another wait (an exit routine run from one).
  uint8_t noteStatusRead(uint8_t value) {
    if (value != lastStatus_) {
      lastStatus_ = value;
      spins_ = 0;
      return value;
    }
    if (++spins_ < kSpinLimit) [[likely]]
      return value;
    return spinWait(value);
  }
  [[gnu::noinline]] uint8_t spinWait(uint8_t value) {
    spins_ = 0;
    idle(kSpinWaitMs);
    return value;
  }

  void lowerIrq() {
    if (!irqLevel_) return;
    irqLevel_ = false;
    setIrq(irq_, false);
  }

  void updateIrq() {
    bool pending = dataInterrupt() || ((ier_ & kIerLine) && overrun_) ||
                   ((ier_ & kIerThre) && threPending_) || ((ier_ & kIerModem) && msrDelta_);
    // OUT2 gates the chip's interrupt onto the bus on every PC serial card.
    bool level = pending && (mcr_ & kMcrOut2);
    if (level != irqLevel_) {
      irqLevel_ = level;
      setIrq(irq_, level);
    }
  }

  // A look at the line's input every kilobyte: an XOFF from the caller
  // holds a long screen within that much, not only from the next wait.
  [[gnu::noinline]] void look() {
    afterWait();
    beforeWait();
  }

  // What the chip transmitted since the last hand-over to the endpoint.
  void handOver() {
    if (txCount_ == 0) return;
    line_.write(tx_.data(), txCount_);
    txCount_ = 0;
  }

  LineEndpoint& line_;
  HangUpWatch hangUpOnly_{line_};
  LineStatus lineStatus_;
  int irq_;
  bool irqLevel_ = false;

  uint8_t ier_ = 0, lcr_ = 0x03, mcr_ = 0, fcr_ = 0, scratch_ = 0;
  uint16_t divisor_ = 12;  // 9600 bit/s, as the BIOS leaves it
  bool overrun_ = false, threPending_ = false;
  uint8_t lastMsr_ = 0, msrDelta_ = 0, lastReceived_ = 0;
  int appliedFormat_ = -1;
  bool linesApplied_ = false;

  Fifo rxFifo_;
  std::deque<uint8_t> hostQueue_;

  std::array<uint8_t, kLookEveryBytes> tx_;
  size_t txCount_ = 0;

  uint8_t lastStatus_ = 0;
  int spins_ = 0;
};

struct PortInfo {
  uint16_t base;
  int irq;
};
constexpr std::array<PortInfo, 4> kPorts{{{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

std::array<std::unique_ptr<Uart>, 4>& uarts() {
  static auto* all = new std::array<std::unique_ptr<Uart>, 4>;  // lives with the machine
  return *all;
}

}  // namespace

void bootUart() {
  auto& all = uarts();
  for (int com = 1; com <= 4; ++com) {
    if (all[com - 1] || !line(com)) continue;
    const PortInfo& p = kPorts[com - 1];
    all[com - 1] = std::make_unique<Uart>(*line(com), p.base, p.irq);
    addPollable(all[com - 1].get(), false);
  }
  atPowerOff([] {
    for (auto& u : uarts()) u.reset();
  });
}

void setUartIrq(int com, int irqLine) {
  if (com < 1 || com > 4 || irqLine < 1 || irqLine > 15) return;
  if (auto& u = uarts()[com - 1]) u->setIrqLine(irqLine);
}

}  // namespace pc
