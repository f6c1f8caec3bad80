// The direct UART driver: a receive interrupt filling a 1024-byte ring, and
// polled transmission with CTS and XON/XOFF flow control always on.
#include "comm/comm.h"
#include "pc/dos.h"

namespace {

constexpr uint16_t kRingSize = 1024;
constexpr int16_t kAllowance = 2160;  // tick changes for one byte, about two minutes
constexpr uint8_t kXon = 17, kXoff = 19;

// Register offsets from the base port.
enum : uint16_t {
  kRbr = 0, kThr = 0, kDll = 0, kIer = 1, kDlm = 1, kIir = 2, kFcr = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6,
};

struct PortEntry {
  uint16_t base;
  int16_t irq;
};
const PortEntry kPortTable[5] = {{0, 0}, {0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

// The driver's state. The receive interrupt writes the ring, head, xoffHeld
// and dropped; the main line writes tail. Each is one 16-bit word, so no lock
// is needed.
struct UartState {
  uint16_t basePort = 0;
  int16_t vectorNumber = 0;
  uint8_t maskBit = 0;
  uint16_t picBase = 0x20;
  int16_t slave = 0;  // IRQ 8-15: end of interrupt to the second controller too
  INTVECT previousHandler{};
  uint8_t ring[kRingSize] = {};
  volatile uint16_t head = 0;
  volatile uint16_t tail = 0;
  volatile uint16_t xoffHeld = 0;
  volatile uint16_t dropped = 0;
};
UartState uart;

// The BIOS tick counter at 0040:006C, read through a far pointer as the
// transmit loop does for every byte.
const uint8_t* const biosTicks = MK_FP(0x40, 0x6C);
uint16_t ticks() { return uint16_t(biosTicks[0] | biosTicks[1] << 8); }

}  // namespace

void uartOpen(int16_t port) {
  int16_t irq = comSettings.irq != 0 ? comSettings.irq : kPortTable[port].irq;
  uart.slave = comSettings.irq > 7;
  uart.picBase = uart.slave ? 0xA0 : 0x20;
  uart.basePort = kPortTable[port].base;
  uart.vectorNumber = int16_t(irq < 8 ? irq + 8 : irq + 0x68);
  uart.maskBit = uint8_t(1u << (irq % 8));

  inportb(uart.basePort + kRbr);
  inportb(uart.basePort + kIir);

  disable();
  uart.previousHandler = getvect(uart.vectorNumber);
  setvect(uart.vectorNumber, uartInterrupt);
  uart.head = 0;
  uart.tail = 0;
  outportb(uart.basePort + kMcr, inportb(uart.basePort + kMcr) | 0x0B);
  outportb(uart.basePort + kIer, 0x01);
  outportb(uart.picBase + 1, inportb(uart.picBase + 1) & uint8_t(~uart.maskBit));
  enable();

  uartSetFifo(14);
}

void uartClose() {
  uartSetFifo(0);
  disable();
  outportb(uart.picBase + 1, inportb(uart.picBase + 1) | uart.maskBit);
  outportb(uart.basePort + kIer, 0);
  outportb(uart.basePort + kMcr, inportb(uart.basePort + kMcr) & 0xF7);
  setvect(uart.vectorNumber, uart.previousHandler);
  enable();
  // DTR stays on: the modem keeps the call for the BBS.
  outportb(uart.basePort + kMcr, inportb(uart.basePort + kMcr) & 0xFD);
}

void uartSetSpeed(int32_t speed) {
  if (speed <= 0) return;
  uint16_t divisor = uint16_t(115200L / speed);
  disable();
  uint8_t lcr = inportb(uart.basePort + kLcr);
  outportb(uart.basePort + kLcr, lcr | 0x80);
  outportb(uart.basePort + kDll, uint8_t(divisor));
  outportb(uart.basePort + kDlm, uint8_t(divisor >> 8));
  outportb(uart.basePort + kLcr, lcr);
  enable();
}

void uartSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits) {
  if (dataBits < 5 || dataBits > 8 || parity < 0 || parity > 2 || stopBits < 1 || stopBits > 2) return;
  uint8_t lcr = uint8_t(dataBits - 5);
  if (stopBits == 2) lcr |= 0x04;
  if (parity == 1) lcr |= 0x18;
  if (parity == 2) lcr |= 0x08;
  disable();
  outportb(uart.basePort + kLcr, lcr);
  enable();
}

void uartSetFifo(int16_t level) { outportb(uart.basePort + kFcr, level == 14 ? 0xC1 : 0x00); }

int16_t uartReadChar() {
  if (uart.tail == uart.head) return -1;
  uint8_t c = uart.ring[uart.tail];
  uart.tail = uint16_t((uart.tail + 1) % kRingSize);
  return c;
}

int16_t uartCharReady() { return uart.head != uart.tail; }

int16_t uartCarrier() { return (inportb(uart.basePort + kMsr) & 0x80) ? 1 : 0; }

uint16_t uartDropped() { return uart.dropped; }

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
  uint16_t base = uart.basePort;
  outportb(base + kMcr, inportb(base + kMcr) | 0x0B);
  while (!(inportb(base + kMsr) & 0x10))
    if (!spend()) return;
  while (uart.xoffHeld && (inportb(base + kMsr) & 0x80)) {
  }
  while (!(inportb(base + kLsr) & 0x20))
    if (!spend()) return;

  disable();
  outportb(base + kThr, c);
  enable();
}

void uartInterrupt() {
  if ((inportb(uart.basePort + kIir) & 7) == 4) {
    do {
      uint8_t c = inportb(uart.basePort + kRbr);
      if (c == kXoff) {
        uart.xoffHeld = 1;
        break;
      }
      if (c == kXon) {
        uart.xoffHeld = 0;
        break;
      }
      uart.xoffHeld = 0;
      uint16_t next = uint16_t((uart.head + 1) % kRingSize);
      // A full ring keeps its unread bytes; the new one is lost.
      if (next == uart.tail) {
        uart.dropped = uint16_t(uart.dropped + 1);
      } else {
        uart.ring[uart.head] = c;
        uart.head = next;
      }
    } while (inportb(uart.basePort + kLsr) & 0x01);
  }
  if (uart.slave) outportb(0xA0, 0x20);
  outportb(0x20, 0x20);
}
