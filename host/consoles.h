// The sysop consoles beyond none; makeConsole() picks one by name.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

std::unique_ptr<pc::Console> makeTtyConsole();
std::unique_ptr<pc::Console> makeUnixConsole(const std::string& path);
std::unique_ptr<pc::Console> makeWindowConsole();

}  // namespace host
