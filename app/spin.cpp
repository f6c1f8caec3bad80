// The wait animation of the office-hours check.
#include "app/office_hours.h"
#include "door/console.h"
#include "pc/runtime.h"

namespace {
constexpr int16_t passes = 45;
constexpr char wheel[] = "|/-\\";
constexpr unsigned stepMs = 15;
}  // namespace

void spin(int16_t column, int16_t row) {
  setColor(12, 0);
  gotoXY(column, row);
  for (int16_t pass = 0; pass < passes; ++pass) {
    for (const char* c = wheel; *c; ++c) {
      outChar(*c);
      delay(stepMs);
      gotoXY(column, row);
    }
  }
  // Black on black: nothing visible stays behind.
  setColor(0, 0);
  outChar('!');
}
