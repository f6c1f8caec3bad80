// Asks the caller's terminal whether it speaks RIPscrip.
#include "comm/comm.h"

int16_t detectRip() {
  if (comSettings.baudRate == 0) return 0;
  while (comCarrier() && comCharReady()) comReadChar();

  comSendString("\x1b[!");
  for (int i = 0; i < 3; ++i) comSendString("\b \b");

  if (comWaitChar(comSettings.baudRate >= 2400 ? 3 : 6) != 'R') return 0;
  while (comCarrier() && comWaitChar(1) != -1) {
  }
  return 1;
}
