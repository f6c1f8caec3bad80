// The guest's view of the PC: registers and software interrupts, real-mode
// memory, I/O ports and the interrupt vector table. Everything here behaves as
// the Borland run-time and the hardware it drives did, and nothing more.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "pc/fossil_calls.h"
#include "pc/port_device.h"

struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WORDREGS x;
  BYTEREGS h;
};
struct SREGS {
  uint16_t es, cs, ss, ds;
};

namespace pc::detail {

using PlainService = bool (*)(REGS&, SREGS&);

// What int86, port access and the interrupt flag look at first, kept where
// they reach it in their caller: a software interrupt or a port access costs
// no more than the service or device it reaches.
struct EntryGate {
  int entriesToTicks = 0;  // entry points left before the clock is read again
  uint32_t entries = 0;    // every entry point so far (wraps)
  // Something waits for an entry point's long way: an interrupt request, a
  // device polled at entries, an exit request. Also set from signal
  // handlers; a set that races with the main line's own update is seen at
  // the next clock check instead.
  std::atomic<bool> attention{false};
  bool interruptsEnabled = true;
  bool observingPorts = false;  // a test sees every port write
  // The one plain function serving a vector, where that is all it has.
  std::array<PlainService, 256> direct{};
};
extern constinit EntryGate gate;
extern uint8_t memory[];
extern constinit std::array<PortDevice*, 0x10000> ports;
void outportbObserved(uint16_t port, uint8_t value);

// Where the vector of interrupt n points while it is the machine's own.
constexpr uint16_t kServiceSegment = 0xF000;
constexpr uint16_t kServiceStride = 32;

void entrySlow();
inline void entry() {
  ++gate.entries;
  if (--gate.entriesToTicks > 0 && !gate.attention.load(std::memory_order_relaxed)) [[likely]]
    return;
  entrySlow();
}

// Through the vector table as the guest has it, which may point a vector at
// another one's service or at a guest handler.
void dispatchThroughTable(uint32_t vector, REGS& regs, SREGS& sregs);

inline uint32_t vectorOf(uint32_t n) {
  const uint8_t* v = memory + n * 4;
  return uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
}
// Still pointing at its own resident service, as it almost always is.
inline bool atOwnService(uint32_t n) { return vectorOf(n) == (uint32_t(kServiceSegment) << 16 | n * kServiceStride); }

inline void dispatch(int intno, REGS& regs, SREGS& sregs) {
  uint32_t n = uint8_t(intno);
  if (atOwnService(n) && gate.direct[n]) [[likely]] {
    gate.direct[n](regs, sregs);
    return;
  }
  dispatchThroughTable(vectorOf(n), regs, sregs);
}

// The FOSSIL's answer to a status or transmit call it can give at once,
// while int 14h leads to it; false sends the call through the vector.
inline bool fossilShortCall(const REGS& call, uint16_t& ax) {
  if (!atOwnService(0x14) || gate.direct[0x14] != fossilService) return false;
  FossilHead* port = activeFossil(call.x.dx);
  if (!port) return false;
  if (call.h.ah == 0x03) return port->shortStatus(ax);
  if (call.h.ah == 0x01) return port->shortTransmit(call.h.al, ax);
  return false;
}

}  // namespace pc::detail

// Software interrupt through the vector table. Returns AX as it comes back.
// The services work on the caller's registers in place: copying the block
// whole after the caller wrote it field by field costs more than the call.
inline int int86x(int intno, REGS* in, REGS* out, SREGS* seg) {
  if (out != in) *out = *in;
  // Without SREGS the segment registers a service sets go nowhere.
  static SREGS unused;
  // The caller's registers as given: the entry point's interrupts cannot
  // change them, and the compiler then sees what the caller wrote.
  const REGS call = *out;
  pc::detail::entry();
  if (intno == 0x14) {
    uint16_t ax;
    if (pc::detail::fossilShortCall(call, ax)) [[likely]]
      return out->x.ax = ax;
  }
  pc::detail::dispatch(intno, *out, seg ? *seg : unused);
  return out->x.ax;
}
inline int int86(int intno, REGS* in, REGS* out) { return int86x(intno, in, out, nullptr); }
int intdos(REGS* in, REGS* out);

// Real-mode memory (1 MB plus the high area). Video memory is at B800:0000,
// the BIOS data area at 0040:0000.
uint8_t* MK_FP(uint16_t seg, uint16_t off);
uint8_t peekb(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
uint16_t peek(uint16_t seg, uint16_t off);
void poke(uint16_t seg, uint16_t off, uint16_t value);

// I/O ports. Reads and writes reach the device models of the machine; like
// int86 they cost the caller no call of their own.
inline uint8_t inportb(uint16_t port) {
  pc::detail::entry();
  pc::PortDevice* device = pc::detail::ports[port];
  return device ? device->in(port) : 0xFF;
}
inline void outportb(uint16_t port, uint8_t value) {
  if (pc::detail::gate.observingPorts) [[unlikely]]
    return pc::detail::outportbObserved(port, value);
  if (pc::PortDevice* device = pc::detail::ports[port]) device->out(port, value);
  pc::detail::entry();
}
uint16_t inport(uint16_t port);
void outport(uint16_t port, uint16_t value);

// Interrupt flag. While interrupts are disabled no hardware interrupt is
// delivered; pending ones arrive at the next entry point after enable().
inline void disable() { pc::detail::gate.interruptsEnabled = false; }
inline void enable() {
  pc::detail::gate.interruptsEnabled = true;
  pc::detail::entry();
}

// Interrupt vectors. A vector is a real-mode address; a guest handler set
// with setvect(n, handler) gets an address of its own that getvect returns.
using ISR = void (*)();
struct INTVECT {
  uint16_t off = 0;
  uint16_t seg = 0;
  bool operator==(const INTVECT&) const = default;
};
INTVECT getvect(int intno);
void setvect(int intno, INTVECT vector);
void setvect(int intno, ISR handler);

// The x86 HLT instruction, followed by the bytes the caller names (the OS/2
// idle call steps over its two signature bytes). On this machine a HLT with
// interrupts enabled is an idle wait for the next event.
void cpuHalt(uint8_t signature1, uint8_t signature2);
