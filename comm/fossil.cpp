// The FOSSIL driver's calls, through interrupt 14h with DX = comPort - 1.
#include "comm/fossil.h"

#include "door/session.h"
#include "pc/dos.h"

namespace {

struct SPEEDCODE {
  int32_t speed;
  uint8_t code;
};
const SPEEDCODE speedCodes[] = {{300, 0x43},   {1200, 0x83},  {2400, 0xA3}, {4800, 0xC3},
                                {9600, 0xE3},  {19200, 0x03}, {38400, 0x23}};

}  // namespace

// Only exact speeds match: 19200 gives 0x03, while 14400 runs off the table and gives -1, which
// cannot clash with a code because the codes are unsigned bytes.
int16_t fossilSpeedCode(int32_t speed) {
  for (const SPEEDCODE& s : speedCodes)
    if (s.speed == speed) return s.code;
  return -1;
}

uint16_t fossilCall(uint8_t function, uint8_t al, uint16_t bx) {
  REGS r{};
  // AH takes the function and AL its argument: function 0x01 with al 0x41 makes AX 0x0141.
  r.x.ax = uint16_t(function << 8 | al);
  r.x.bx = bx;
  r.x.dx = uint16_t(session.comPort - 1);
  return uint16_t(int86(0x14, &r, &r));
}
