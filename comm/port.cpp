// The port layer: every com operation picks the FOSSIL driver or the door's
// own UART driver by useFossil, and answers for a local caller at speed 0.
#include "comm/comm.h"
#include "comm/fossil.h"
#include "door/session.h"
#include "pc/dos.h"

namespace {

int16_t portOpen = 0;

bool local() { return session.baudRate == 0; }

}  // namespace

int16_t comDetectFossil() {
  INTVECT handler = getvect(0x14);
  session.useFossil = peek(handler.seg, uint16_t(handler.off + 6)) == 0x1954 ? 1 : 0;
  return session.useFossil;
}

void comOpen(int16_t port) {
  if (portOpen || port < 1 || port > 4) return;
  if (session.useFossil) {
    fossilCall(0x04, 0, 0);
    fossilCall(0x0F, 3);
  } else {
    uartOpen(port);
  }
  portOpen = 1;
}

void comClose() {
  if (!portOpen) return;
  portOpen = 0;
  if (session.useFossil) fossilCall(0x05);
  else uartClose();
}

void comSetLine(int32_t speed, int16_t dataBits, int16_t parity, int16_t stopBits) {
  if (!portOpen) return;
  comSetSpeed(speed);
  comSetFormat(dataBits, parity, stopBits);
}

void comSetSpeed(int32_t speed) {
  if (speed == 0) return;
  if (session.useFossil) {
    int16_t code = fossilSpeedCode(speed);
    if (code >= 0) fossilCall(0x00, uint8_t(code));
  } else {
    uartSetSpeed(speed);
  }
}

void comSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits) {
  // The FOSSIL speed codes already carry 8 data bits, no parity, 1 stop bit.
  if (!session.useFossil) uartSetFormat(dataBits, parity, stopBits);
}

void comSendChar(uint8_t c) {
  if (local()) return;
  if (session.useFossil) fossilCall(0x01, c);
  else uartSendChar(c);
}

void comSendString(const char* text) {
  while (*text) comSendChar(uint8_t(*text++));
}

int16_t comReadChar() {
  if (local()) return 0;
  if (!session.useFossil) return uartReadChar();
  uint16_t ax = fossilCall(0x02);
  return (ax & 0x8000) ? 0 : int16_t(ax & 0xFF);
}

int16_t comCharReady() {
  if (local()) return 0;
  if (!session.useFossil) return uartCharReady();
  return (fossilCall(0x03) & 0x0100) ? 1 : 0;
}

int16_t comCarrier() {
  if (local()) return 1;
  if (!session.useFossil) return uartCarrier();
  return (fossilCall(0x03) & 0x0080) ? 1 : 0;
}
