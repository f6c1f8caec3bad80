// One FOSSIL call for the open port; the answer's registers.
#pragma once

#include <cstdint>

#include "pc/dos.h"

REGS fossilCall(uint8_t function, uint8_t al = 0, uint16_t bx = 0);
