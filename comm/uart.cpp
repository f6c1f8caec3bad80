// The direct UART driver: a receive interrupt filling a 1024-byte ring, and
// polled transmission with CTS and XON/XOFF flow control always on.
#include "comm/comm.h"
#include "pc/dos.h"

namespace {

constexpr uint16_t kRingSize = 1024;
constexpr int16_t kAllowance = 2160;  // tick changes for one byte, about two minutes
constexpr uint8_t kXon = 17, kXoff = 19;

enum : uint16_t { RBR = 0, THR = 0, DLL = 0, IER = 1, DLM = 1, IIR = 2, FCR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6 };

struct PORTENTRY {
  uint16_t base;
  int16_t irq;
};
const PORTENTRY portTable[5] = {{0, 0}, {0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

uint16_t basePort = 0;
int16_t vectorNumber = 0;
uint8_t maskBit = 0;
uint16_t picBase = 0x20;
int16_t slave = 0;
INTVECT previousHandler;

uint8_t ring[kRingSize];
volatile uint16_t head = 0;
volatile uint16_t tail = 0;
volatile uint16_t xoffHeld = 0;
volatile uint16_t dropped = 0;

uint16_t ticks() { return peek(0x40, 0x6C); }

}  // namespace

void uartOpen(int16_t port) {
  int16_t irq = comSettings.irq != 0 ? comSettings.irq : portTable[port].irq;
  slave = comSettings.irq > 7;
  picBase = slave ? 0xA0 : 0x20;
  basePort = portTable[port].base;
  vectorNumber = int16_t(irq < 8 ? irq + 8 : irq + 0x68);
  maskBit = uint8_t(1u << (irq % 8));

  inportb(basePort + RBR);
  inportb(basePort + IIR);

  disable();
  previousHandler = getvect(vectorNumber);
  setvect(vectorNumber, uartInterrupt);
  head = 0;
  tail = 0;
  outportb(basePort + MCR, inportb(basePort + MCR) | 0x0B);
  outportb(basePort + IER, 0x01);
  outportb(picBase + 1, inportb(picBase + 1) & uint8_t(~maskBit));
  enable();

  uartSetFifo(14);
}

void uartClose() {
  uartSetFifo(0);
  disable();
  outportb(picBase + 1, inportb(picBase + 1) | maskBit);
  outportb(basePort + IER, 0);
  outportb(basePort + MCR, inportb(basePort + MCR) & 0xF7);
  setvect(vectorNumber, previousHandler);
  enable();
  // DTR stays on: the modem keeps the call for the BBS.
  outportb(basePort + MCR, inportb(basePort + MCR) & 0xFD);
}

void uartSetSpeed(int32_t speed) {
  if (speed <= 0) return;
  uint16_t divisor = uint16_t(115200L / speed);
  disable();
  uint8_t lcr = inportb(basePort + LCR);
  outportb(basePort + LCR, lcr | 0x80);
  outportb(basePort + DLL, uint8_t(divisor));
  outportb(basePort + DLM, uint8_t(divisor >> 8));
  outportb(basePort + LCR, lcr);
  enable();
}

void uartSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits) {
  if (dataBits < 5 || dataBits > 8 || parity < 0 || parity > 2 || stopBits < 1 || stopBits > 2) return;
  uint8_t lcr = uint8_t(dataBits - 5);
  if (stopBits == 2) lcr |= 0x04;
  if (parity == 1) lcr |= 0x18;
  if (parity == 2) lcr |= 0x08;
  disable();
  outportb(basePort + LCR, lcr);
  enable();
}

void uartSetFifo(int16_t level) { outportb(basePort + FCR, level == 14 ? 0xC1 : 0x00); }

int16_t uartReadChar() {
  if (tail == head) return -1;
  uint8_t c = ring[tail];
  tail = uint16_t((tail + 1) % kRingSize);
  return c;
}

int16_t uartCharReady() { return head != tail; }

int16_t uartCarrier() { return (inportb(basePort + MSR) & 0x80) ? 1 : 0; }

uint16_t uartDropped() { return dropped; }

void uartSendChar(uint8_t c) {
  uint16_t noted = ticks();
  int16_t left = kAllowance;
  // One tick change used up per change seen; false once the allowance is gone.
  auto spend = [&] {
    uint16_t now = ticks();
    if (now != noted) {
      noted = now;
      --left;
    }
    return left > 0;
  };

  // CTS and XON/XOFF flow control are always on.
  outportb(basePort + MCR, inportb(basePort + MCR) | 0x0B);
  while (!(inportb(basePort + MSR) & 0x10))
    if (!spend()) return;
  while (xoffHeld && (inportb(basePort + MSR) & 0x80)) {
  }
  while (!(inportb(basePort + LSR) & 0x20))
    if (!spend()) return;

  disable();
  outportb(basePort + THR, c);
  enable();
}

void uartInterrupt() {
  if ((inportb(basePort + IIR) & 7) == 4) {
    do {
      uint8_t c = inportb(basePort + RBR);
      if (c == kXoff) {
        xoffHeld = 1;
        break;
      }
      if (c == kXon) {
        xoffHeld = 0;
        break;
      }
      xoffHeld = 0;
      uint16_t next = uint16_t((head + 1) % kRingSize);
      // A full ring keeps its unread bytes; the new one is lost.
      if (next == tail) {
        dropped = uint16_t(dropped + 1);
      } else {
        ring[head] = c;
        head = next;
      }
    } while (inportb(basePort + LSR) & 0x01);
  }
  if (slave) outportb(0xA0, 0x20);
  outportb(0x20, 0x20);
}
