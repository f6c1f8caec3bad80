// One FOSSIL call for the open port; the answer's AX, all the door reads of it.
#pragma once

#include <cstdint>

uint16_t fossilCall(uint8_t function, uint8_t al = 0, uint16_t bx = 0);
