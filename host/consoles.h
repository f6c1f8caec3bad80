// The sysop consoles beyond none; makeConsole() picks one by name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

std::unique_ptr<pc::Console> makeTtyConsole();
std::unique_ptr<pc::Console> makeUnixConsole(const std::string& path);
std::unique_ptr<pc::Console> makeWindowConsole();

// What a terminal shows when a shell takes it over: the text screen as it
// stands (the door's word to the sysop), plain, cleared first, then each row
// up to the last one that is not blank; the shell's prompt follows.
std::string shellScreen(const std::array<uint8_t, 4000>& text);

}  // namespace host
