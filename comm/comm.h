// The caller's line: FOSSIL or the door's own UART driver, chosen by useFossil.
#pragma once

#include <cstdint>

#include "pc/dos.h"

// What the port layer needs of the session; start-up fills it in before it
// opens the port. The names are the session record's.
struct ComSettings {
  int16_t comPort = 0;    // 1-4; 0 is a local caller
  int16_t irq = 0;        // the UART's interrupt line; 0 is the port's standard one
  int16_t useFossil = 0;  // 1 when the FOSSIL driver carries the line
  int32_t baudRate = 0;   // the caller's connect rate; 0 is a local caller
};
extern ComSettings comSettings;

// 1 when a FOSSIL driver answers on interrupt 14h; also stored in useFossil.
int16_t comDetectFossil();
void comOpen(int16_t port);
void comClose();
void comSetLine(int32_t speed, int16_t dataBits, int16_t parity, int16_t stopBits);
void comSetSpeed(int32_t speed);
void comSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits);
inline void comSendChar(uint8_t c);
void comSendString(const char* text);
int16_t comReadChar();
int16_t comCharReady();
inline int16_t comCarrier();
int16_t comWaitChar(int16_t seconds);
int16_t detectRip();

// FOSSIL function 00h code for a speed (8 data bits, no parity, 1 stop bit);
// -1 for a speed the driver has no code for.
int16_t fossilSpeedCode(int32_t speed);

// The door's own interrupt-driven driver for an 8250/16550, used by the com
// operations while useFossil is 0.
void uartOpen(int16_t port);
void uartClose();
void uartSetSpeed(int32_t speed);
void uartSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits);
void uartSetFifo(int16_t level);
void uartSendChar(uint8_t c);
int16_t uartReadChar();
int16_t uartCharReady();  // the receive ring is not empty
int16_t uartCarrier();    // modem status bit 7
void uartInterrupt();
// Bytes the receive interrupt threw away because the ring was full.
uint16_t uartDropped();

// The two calls of every byte sent, inline: one software interrupt each is
// all they cost.
namespace comdetail {
inline bool local() { return comSettings.baudRate == 0; }
// One FOSSIL call for the open port, through interrupt 14h with DX = comPort - 1;
// the answer is AX, all the port layer reads. Only AX comes back: reading
// the whole block just after the driver wrote part of it would stall.
inline uint16_t fossilCall(uint8_t function, uint8_t al = 0, uint16_t bx = 0) {
  REGS r{};
  r.h.ah = function;
  r.h.al = al;
  r.x.bx = bx;
  r.x.dx = uint16_t(comSettings.comPort - 1);
  return uint16_t(int86(0x14, &r, &r));
}
}  // namespace comdetail

inline void comSendChar(uint8_t c) {
  if (comdetail::local()) return;
  if (comSettings.useFossil) comdetail::fossilCall(0x01, c);
  else uartSendChar(c);
}

inline int16_t comCarrier() {
  if (comdetail::local()) return 1;
  if (!comSettings.useFossil) return uartCarrier();
  return (comdetail::fossilCall(0x03) & 0x0080) ? 1 : 0;
}
