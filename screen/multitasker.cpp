// Multitasker detection at start-up and the time-slice release of the key
// wait.
#include "screen/multitasker.h"

#include "pc/dos.h"

namespace {

int16_t multitasker = 0;

bool desqview() {
  REGS r{};
  r.x.ax = 0x2B01;
  r.x.cx = 0x4445;
  r.x.dx = 0x5351;
  int86(0x21, &r, &r);
  return r.h.al != 0xFF;
}

bool windows386() {
  REGS r{};
  r.x.ax = 0x1600;
  int86(0x2F, &r, &r);
  return r.h.al >= 3 && r.h.al != 0x80;
}

void dosVersion(uint8_t& major, uint8_t& minor) {
  REGS r{};
  r.h.ah = 0x30;
  int86(0x21, &r, &r);
  major = r.h.al;
  minor = r.h.ah;
}

bool os2Box20() {
  uint8_t major, minor;
  dosVersion(major, minor);
  return major >= 20 && minor < 10;
}

bool os2Box21() {
  uint8_t major, minor;
  dosVersion(major, minor);
  return major >= 20 && minor >= 10;
}

void call(int vector, uint16_t ax) {
  REGS r{};
  r.x.ax = ax;
  int86(vector, &r, &r);
}

// Without a multitasker the processor halts until the next interrupt, which
// on this machine is its idle wait.
void releaseNone() {
  enable();
  cpuHalt(0x90, 0x90);
}

void releaseDesqview() {
  call(0x15, 0x101A);
  call(0x15, 0x1000);
  call(0x15, 0x1025);
}

void releaseWindows() { call(0x2F, 0x1680); }

// OS/2 2.1 steps over a HLT followed by 35h CAh and gives the slice away.
void releaseOs2Idle() {
  enable();
  cpuHalt(0x35, 0xCA);
}

bool (*const detectors[])() = {desqview, windows386, os2Box20, os2Box21};
void (*const releases[])() = {releaseNone, releaseDesqview, releaseWindows, releaseWindows, releaseOs2Idle};

}  // namespace

int16_t mtDetect() {
  for (int16_t i = 0; i < 4; ++i) {
    if (detectors[i]()) {
      multitasker = int16_t(i + 1);
      break;
    }
  }
  return multitasker;
}

void mtRelease() { releases[multitasker](); }
