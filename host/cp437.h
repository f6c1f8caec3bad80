// Code page 437 as Unicode: every byte a PC glyph, 1-31 and 127 included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

char32_t cp437ToUnicode(uint8_t c);
// The glyph as a NUL-terminated UTF-8 string (static storage).
const char* cp437ToUtf8(uint8_t c);
// Text the door wrote to CON, for a UTF-8 terminal: glyphs as UTF-8, line
// ends as CR LF, other control bytes (the bells of a fatal line) dropped.
std::string conTextToUtf8(std::string_view text);

}  // namespace host
