// rezadi --rip-render=FILE.RIP --snapshot=OUT.png: a RIPscrip file drawn by
// the door's own RIP emulator from its start, as FULLRIP shows it, and the
// graphics screen written as a PNG.
#pragma once

#include <string>

// Boots the machine, draws the file and ends the process: 0 when the picture
// is written, 1 when the emulator cannot start (its own message), 2 when the
// file cannot be read or the picture cannot be written (one line on standard
// error). The file's directory is the door's directory: VUZURA.FNT is taken
// from there (else the font rezadi ships), icons from its ICONS\ and the
// scene files of "1R" from beside it.
[[noreturn]] void renderRipFile(const std::string& ripPath, const std::string& pngPath);
