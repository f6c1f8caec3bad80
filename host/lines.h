// The line endpoints that makeLine() builds from a command-line word.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

// The clock times a line's give-ups (see makeLine).
std::unique_ptr<pc::LineEndpoint> makeStdioLine(pc::Clock& clock);
std::unique_ptr<pc::LineEndpoint> makeDescriptorLine(int fd, pc::Clock& clock);
// Connects at once; a failure is a UsageError.
std::unique_ptr<pc::LineEndpoint> makeTcpLine(const std::string& hostPort, pc::Clock& clock);
// Binds, reports "listening on HOST:PORT" on standard error and waits for
// the one caller.
std::unique_ptr<pc::LineEndpoint> makeListenLine(const std::string& hostPort, pc::Clock& clock);
std::unique_ptr<pc::LineEndpoint> makeSerialLine(const std::string& device, pc::Clock& clock);
// Telnet handling around another endpoint.
std::unique_ptr<pc::LineEndpoint> makeTelnetLine(std::unique_ptr<pc::LineEndpoint> inner);

}  // namespace host
