// The port layer: every com operation picks the FOSSIL driver or the door's
// own UART driver by useFossil, and answers for a local caller at speed 0.
#include "comm/comm.h"
#include "pc/dos.h"
#include "pc/runtime.h"

ComSettings comSettings;

namespace {

// FOSSIL function 00h's codes, each with 8 data bits, no parity, 1 stop bit.
struct SpeedCode {
  int32_t speed;
  uint8_t code;
};
const SpeedCode kSpeedCodes[] = {{300, 0x43},  {1200, 0x83},  {2400, 0xA3}, {4800, 0xC3},
                                 {9600, 0xE3}, {19200, 0x03}, {38400, 0x23}};

constexpr uint16_t kFossilSignature = 0x1954;

int16_t portOpen = 0;

}  // namespace

using comdetail::fossilCall;
using comdetail::local;

int16_t fossilSpeedCode(int32_t speed) {
  for (const SpeedCode& s : kSpeedCodes)
    if (s.speed == speed) return s.code;
  return -1;
}

int16_t comDetectFossil() {
  INTVECT handler = getvect(0x14);
  comSettings.useFossil = peek(handler.seg, uint16_t(handler.off + 6)) == kFossilSignature ? 1 : 0;
  return comSettings.useFossil;
}

void comOpen(int16_t port) {
  if (portOpen || port < 1 || port > 4) return;
  if (comSettings.useFossil) {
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
  if (comSettings.useFossil) fossilCall(0x05);
  else uartClose();
}

void comSetLine(int32_t speed, int16_t dataBits, int16_t parity, int16_t stopBits) {
  if (!portOpen) return;
  comSetSpeed(speed);
  comSetFormat(dataBits, parity, stopBits);
}

void comSetSpeed(int32_t speed) {
  if (speed == 0) return;
  if (comSettings.useFossil) {
    int16_t code = fossilSpeedCode(speed);
    if (code >= 0) fossilCall(0x00, uint8_t(code));
  } else {
    uartSetSpeed(speed);
  }
}

void comSetFormat(int16_t dataBits, int16_t parity, int16_t stopBits) {
  // The FOSSIL speed codes already carry 8 data bits, no parity, 1 stop bit.
  if (!comSettings.useFossil) uartSetFormat(dataBits, parity, stopBits);
}

void comSendString(const char* text) {
  while (*text) comSendChar(uint8_t(*text++));
}

int16_t comReadChar() {
  if (local()) return 0;
  if (!comSettings.useFossil) return uartReadChar();
  uint16_t ax = fossilCall(0x02);
  return (ax & 0x8000) ? 0 : int16_t(ax & 0xFF);
}

int16_t comCharReady() {
  if (local()) return 0;
  if (!comSettings.useFossil) return uartCharReady();
  return (fossilCall(0x03) & 0x0100) ? 1 : 0;
}

int16_t comWaitChar(int16_t seconds) {
  uint32_t start = rtClockMs();
  do {
    if (!comCarrier()) rtExit(0);
    if (comCharReady()) return comReadChar();
  } while ((rtClockMs() - start) / 1000 < uint32_t(seconds));
  return -1;
}
