// Where the DOS console's copy goes besides the local screen.
#pragma once

#include <cstdint>
#include <cstdio>

namespace pc {

// The host's text for one CON byte (a NUL-terminated string in static
// storage), for a copy in the host's own character set.
using ConCopyText = const char* (*)(uint8_t c);

// Every byte written to CON is also written to file: as text(byte) when
// text is given, else raw, as the door wrote it. A null file: no copy. The
// program passes standard error unless standard error is the sysop's
// terminal, where the screen already shows it.
void setConCopy(std::FILE* file, ConCopyText text = nullptr);

}  // namespace pc
