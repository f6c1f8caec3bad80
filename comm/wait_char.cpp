/*
 * Polls carrier before data, so a dropped call ends the program without waiting out the timeout.
 */
#include "comm/comm.h"
#include "pc/runtime.h"

int16_t comWaitChar(int16_t seconds) {
  uint32_t start = rtClockMs();
  do {
    if (!comCarrier()) rtExit(0);
    if (comCharReady()) return comReadChar();
  } while ((rtClockMs() - start) / 1000 < uint32_t(seconds));
  return -1;
}
