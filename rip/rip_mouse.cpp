#include "rip/rip_mouse.h"

#include "pc/dos.h"

namespace {

void mouseCall(uint16_t function, REGS& r) {
  r.x.ax = function;
  int86(0x33, &r, &r);
}

}  // namespace

void RipMouse::detect() {
  REGS r{};
  mouseCall(0, r);
  present_ = r.x.ax != 0;
}

void RipMouse::showPointer() {
  if (!present_) return;
  REGS r{};
  mouseCall(1, r);
}

void RipMouse::hidePointer() {
  if (!present_) return;
  REGS r{};
  mouseCall(2, r);
}

void RipMouse::poll() {
  x_ = y_ = 0;
  left_ = false;
  if (!present_) return;
  REGS r{};
  mouseCall(3, r);
  left_ = r.x.bx & 1;
  x_ = int16_t(r.x.cx);
  y_ = int16_t(r.x.dx);
}

// HLT between polls: the machine idles until its next event (a timer tick,
// the mouse, the line) instead of spinning on the mouse driver.
void RipMouse::waitLeftUp() {
  for (;;) {
    poll();
    if (!left_) return;
    cpuHalt(0x90, 0x90);
  }
}
