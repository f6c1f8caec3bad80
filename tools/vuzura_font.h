// VUZURA.FNT, the RIP emulator's text font, made from the machine's code page
// 437 console fonts: an 89-byte header, then five tables of 256 glyphs
// (8 x 8, 7 x 8, 8 x 14, 7 x 14, 16 x 14).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> makeVuzuraFont();
