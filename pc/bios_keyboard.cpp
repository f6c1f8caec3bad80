// The keyboard BIOS (interrupt 16h): the 16-word type-ahead buffer in the BIOS
// data area, filled from the sysop console's keys.
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint16_t kBda = 0x40;
constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kBufferStart = 0x1E, kBufferEnd = 0x3E;
constexpr uint16_t kStartPointer = 0x80, kEndPointer = 0x82;
constexpr uint16_t kZeroFlag = 0x40;
// A door busy drawing still sees new keys, without a system call per poll.
constexpr uint64_t kPullIntervalMs = 10;
// Status polls with no wait in between: the guest is spinning on the keyboard.
constexpr int kSpinPolls = 64;
constexpr int kSpinIdleMs = 55;

uint16_t next(uint16_t at) { return at + 2 >= kBufferEnd ? kBufferStart : uint16_t(at + 2); }
bool empty() { return peek(kBda, kHead) == peek(kBda, kTail); }

class Keyboard : public Pollable {
 public:
  void poll() override {}
  // Keys that did not fit before (a paste) wake the wait at once, now that
  // the program has made room.
  void beforeWait() override {
    if (pull()) wakeNow();
  }
  void afterWait() override {
    spins_ = 0;
    pull();
  }

  // Moves console keys into the buffer while there is room; keys that do not
  // fit stay with the console until the next pull. True when a key moved.
  bool pull() {
    lastPullMs_ = int64_t(nowMs());
    Console* c = console();
    if (!c) return false;
    bool moved = false;
    for (;;) {
      uint16_t tail = peek(kBda, kTail);
      if (next(tail) == peek(kBda, kHead)) return moved;
      uint16_t key;
      if (!c->readKey(key)) return moved;
      poke(kBda, tail, key);
      poke(kBda, kTail, next(tail));
      moved = true;
    }
  }

  bool status(uint16_t& key) {
    if (empty() && int64_t(nowMs()) - lastPullMs_ >= int64_t(kPullIntervalMs)) pull();
    // Polls with nothing else in between: the program spins on the
    // keyboard. One that does other work between its polls (a caller's
    // keys to echo) is not waiting, whatever the keyboard says.
    uint32_t entries = entryCount();
    bool spinning = entries - lastPollEntries_ == 1;
    lastPollEntries_ = entries;
    if (empty()) {
      spins_ = spinning ? spins_ + 1 : 0;
      if (spins_ >= kSpinPolls) idle(kSpinIdleMs);
      if (empty()) return false;
    }
    spins_ = 0;
    key = peek(kBda, peek(kBda, kHead));
    return true;
  }

  uint16_t read() {
    uint16_t key;
    while (!status(key)) idle();
    poke(kBda, kHead, next(peek(kBda, kHead)));
    return key;
  }

 private:
  int64_t lastPullMs_ = -int64_t(kPullIntervalMs);
  int spins_ = 0;
  uint32_t lastPollEntries_ = 0;
};

Keyboard& keyboard() {
  static Keyboard* k = new Keyboard;  // polled for the life of the process
  return *k;
}

bool keyboardService(REGS& r, SREGS&) {
  switch (r.h.ah) {
    case 0x00:
    case 0x10:
      r.x.ax = keyboard().read();
      return true;
    case 0x01:
    case 0x11: {
      uint16_t key = 0;
      if (keyboard().status(key)) {
        r.x.ax = key;
        r.x.flags &= uint16_t(~kZeroFlag);
      } else {
        r.x.flags |= kZeroFlag;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void bootKeyboard() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  poke(kBda, kHead, kBufferStart);
  poke(kBda, kTail, kBufferStart);
  poke(kBda, kStartPointer, kBufferStart);
  poke(kBda, kEndPointer, kBufferEnd);
  addPollable(&keyboard(), false);
  installService(0x16, keyboardService);
  atPowerOff([] {
    booted = false;
    keyboard() = Keyboard();
  });
}

}  // namespace pc
