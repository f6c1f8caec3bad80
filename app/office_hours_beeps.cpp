// The error beeps: a tone and a silence of the same length, several times.
#include "app/office_hours.h"
#include "pc/runtime.h"

void beepTimes(int16_t times, unsigned hz, unsigned ms) {
  for (int16_t i = 0; i < times; ++i) {
    sound(hz);
    delay(ms);
    nosound();
    delay(ms);
  }
}
