// The PC speaker: PIT channel 2 (ports 42h, 43h) gated through port 61h. The
// model reports the tone the cone would make to every speaker sink.
#include <cstdint>

#include "pc/dos.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace pc {
namespace {

constexpr uint32_t kPitHz = 1193182;
constexpr uint16_t kCounter2 = 0x42, kControl = 0x43, kPortB = 0x61;
constexpr uint8_t kGate2 = 0x01, kSpeakerData = 0x02;

class Speaker : public PortDevice {
 public:
  uint8_t in(uint16_t port) override {
    if (port == kPortB) return portB_;
    // Counter reads give back the reload value in the programmed access mode.
    uint8_t byte = highNext_ ? uint8_t(reload_ >> 8) : uint8_t(reload_);
    if (access_ == 3) highNext_ = !highNext_;
    return byte;
  }

  void out(uint16_t port, uint8_t value) override {
    if (port == kPortB) {
      portB_ = value;
    } else if (port == kControl) {
      if ((value >> 6) != 2) return;  // other counters are not the speaker's
      uint8_t access = (value >> 4) & 3;
      if (access == 0) return;        // counter latch: nothing changes
      access_ = access;
      highNext_ = access == 2;
      return;
    } else if (access_ == 3 && !highNext_) {
      pendingLow_ = value;
      highNext_ = true;
      return;
    } else {
      if (access_ == 1) reload_ = value;
      else if (access_ == 2) reload_ = uint16_t(value << 8);
      else reload_ = uint16_t(pendingLow_ | (value << 8));
      highNext_ = access_ == 2;
    }
    report();
  }

 private:
  unsigned hz() const {
    if ((portB_ & (kGate2 | kSpeakerData)) != (kGate2 | kSpeakerData)) return 0;
    uint32_t count = reload_ ? reload_ : 0x10000;
    return (kPitHz + count / 2) / count;
  }

  void report() {
    unsigned now = hz();
    if (now == reported_) return;
    reported_ = now;
    uint64_t ms = nowMs();
    for (const auto& sink : speakers()) sink->tone(ms, now);
  }

  uint8_t portB_ = 0;
  uint16_t reload_ = 0;
  uint8_t pendingLow_ = 0;
  uint8_t access_ = 3;
  bool highNext_ = false;
  unsigned reported_ = 0;
};

Speaker speaker;

}  // namespace

void bootSpeaker() {
  mapPorts(kCounter2, kControl, &speaker);
  mapPorts(kPortB, kPortB, &speaker);
  atPowerOff([] { speaker = Speaker(); });
}

}  // namespace pc

void sound(unsigned hz) {
  if (hz == 0) {
    nosound();
    return;
  }
  uint32_t divisor = (pc::kPitHz + hz / 2) / hz;
  if (divisor == 0) divisor = 1;           // the highest tone the counter makes
  else if (divisor > 0xFFFF) divisor = 0;  // the counter's 65536, the lowest
  outportb(pc::kControl, 0xB6);       // counter 2, low then high byte, square wave
  outportb(pc::kCounter2, uint8_t(divisor));
  outportb(pc::kCounter2, uint8_t(divisor >> 8));
  outportb(pc::kPortB, inportb(pc::kPortB) | pc::kGate2 | pc::kSpeakerData);
}

void nosound() { outportb(pc::kPortB, inportb(pc::kPortB) & ~(pc::kGate2 | pc::kSpeakerData)); }
