// The eight ANSI colours (SGR 30-37 and 40-47) as PC colour numbers: black,
// red, green, brown, blue, magenta, cyan, grey. The mapping swaps the red
// and blue bits, so it is its own inverse: it also gives a PC colour's ANSI
// number.
#pragma once

#include <cstdint>

inline constexpr uint8_t kAnsiColors[8] = {0, 4, 2, 6, 1, 5, 3, 7};
