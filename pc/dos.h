// The guest's view of the PC: registers and software interrupts, real-mode
// memory, I/O ports and the interrupt vector table. Everything here behaves as
// the Borland run-time and the hardware it drives did, and nothing more.
#pragma once

#include <cstdint>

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

// Software interrupt through the vector table. Returns AX as it comes back.
int int86(int intno, REGS* in, REGS* out);
int int86x(int intno, REGS* in, REGS* out, SREGS* seg);
int intdos(REGS* in, REGS* out);

// Real-mode memory (1 MB plus the high area). Video memory is at B800:0000,
// the BIOS data area at 0040:0000.
uint8_t* MK_FP(uint16_t seg, uint16_t off);
uint8_t peekb(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
uint16_t peek(uint16_t seg, uint16_t off);
void poke(uint16_t seg, uint16_t off, uint16_t value);

// I/O ports. Reads and writes reach the device models of the machine.
uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);
uint16_t inport(uint16_t port);
void outport(uint16_t port, uint16_t value);

// Interrupt flag. While interrupts are disabled no hardware interrupt is
// delivered; pending ones arrive at the next entry point after enable().
void disable();
void enable();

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
