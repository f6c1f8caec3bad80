// Code page 437 as Unicode: every byte a PC glyph, 1-31 and 127 included.
#pragma once

#include <cstdint>

namespace host {

char32_t cp437ToUnicode(uint8_t c);
// The glyph as a NUL-terminated UTF-8 string (static storage).
const char* cp437ToUtf8(uint8_t c);

}  // namespace host
