// The answers a multitasker gives to the environment checks (DOS 2Bh and 30h,
// interrupt 2Fh 1600h and 1680h, interrupt 15h 10xxh), as chosen by
// options().multitasker, else those of plain DOS 6.22. A time-slice release
// is the machine's idle wait.
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

bool is(Multitasker m) { return options().multitasker == m; }
bool os2() { return is(Multitasker::os2_20) || is(Multitasker::os2_21); }

bool dosService(REGS& r, SREGS&) {
  if (r.x.ax == 0x2B01 && r.x.cx == 0x4445 && r.x.dx == 0x5351) {
    // DESQview's "get version" hides in an invalid set-date call, which
    // plain DOS refuses with AL = FFh.
    if (is(Multitasker::desqview)) {
      r.x.ax = 0x0240;
      r.x.bx = 0x0240;
    } else {
      r.h.al = 0xFF;
    }
    return true;
  }
  if (r.h.ah == 0x30) {
    if (os2()) {
      r.h.al = 20;
      r.h.ah = is(Multitasker::os2_21) ? 10 : 0;
    } else {
      r.h.al = 6;
      r.h.ah = 22;
    }
    r.h.bh = 0xFF;  // MS-DOS
    r.h.bl = 0;
    r.x.cx = 0;
    return true;
  }
  return false;
}

// Unanswered multiplex calls fall through to whatever else hooked 2Fh.
bool multiplexService(REGS& r, SREGS&) {
  if (r.x.ax == 0x1600 && is(Multitasker::windows)) {
    r.h.al = 3;
    r.h.ah = 10;
    return true;
  }
  if (r.x.ax == 0x1680 && (is(Multitasker::windows) || os2())) {
    idle();
    r.h.al = 0;
    return true;
  }
  return false;
}

bool systemService(REGS& r, SREGS&) {
  if (!is(Multitasker::desqview) || r.h.ah != 0x10) return false;
  if (r.x.ax == 0x1000) idle();  // DESQview's pause; 101Ah and 1025h bracket it
  return r.x.ax == 0x1000 || r.x.ax == 0x101A || r.x.ax == 0x1025;
}

}  // namespace

void bootMultiplex() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  installService(0x21, dosService);
  installService(0x2F, multiplexService);
  installService(0x15, systemService);
  atPowerOff([] { booted = false; });
}

}  // namespace pc
