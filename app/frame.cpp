// What the door's screens share: the double-line frame most of them are drawn
// in, and the beeps of the error screens.
#include "app/app.h"
#include "door/console.h"
#include "pc/runtime.h"

namespace {

void ruleRow(int16_t row, uint8_t left, uint8_t right) {
  gotoXY(2, row);
  outChar(left);
  for (int column = 3; column <= 78; ++column) outChar(0xCD);
  outChar(right);
}

}  // namespace

void drawFrame() {
  setColor(3, 0);
  ruleRow(1, 0xC9, 0xBB);
  for (int16_t row = 2; row <= 23; ++row) {
    gotoXY(2, row);
    outChar(0xBA);
    gotoXY(79, row);
    outChar(0xBA);
  }
  ruleRow(24, 0xC8, 0xBC);
}

void beepTimes(int16_t times, unsigned hz, unsigned ms) {
  for (int16_t i = 0; i < times; ++i) {
    sound(hz);
    delay(ms);
    nosound();
    delay(ms);
  }
}
