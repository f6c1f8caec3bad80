#include <cctype>

#include "host/host.h"
#include "host/lines.h"

namespace host {
namespace {

// No line: nothing is connected, so there is never carrier.
class NoLine : public pc::LineEndpoint {
 public:
  size_t read(uint8_t*, size_t) override { return 0; }
  void write(const uint8_t*, size_t) override {}
  void flush() override {}
  bool carrier() override { return false; }
};

bool startsWith(const std::string& s, const char* prefix, std::string& rest) {
  size_t n = std::char_traits<char>::length(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  rest = s.substr(n);
  return true;
}

int descriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) throw UsageError("fd: takes a descriptor number, not '" + text + "'");
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      throw UsageError("fd: takes a descriptor number, not '" + text + "'");
  return std::stoi(text);
}

}  // namespace

std::unique_ptr<pc::LineEndpoint> makeLine(const std::string& spec) {
  std::string base = spec;
  int telnet = -1;  // -1: the endpoint's default
  if (auto comma = spec.rfind(','); comma != std::string::npos) {
    std::string suffix = spec.substr(comma + 1);
    if (suffix == "telnet") telnet = 1;
    else if (suffix == "raw") telnet = 0;
    else throw UsageError("unknown line option: ," + suffix + " (use ,telnet or ,raw)");
    base = spec.substr(0, comma);
  }

  std::string rest;
  std::unique_ptr<pc::LineEndpoint> line;
  bool telnetByDefault = false;
  if (base == "none") {
    if (telnet == 1) throw UsageError("none: has no telnet");
    return std::make_unique<NoLine>();
  } else if (base == "stdio") {
    line = makeStdioLine();
  } else if (startsWith(base, "fd:", rest)) {
    line = makeDescriptorLine(descriptorNumber(rest));
  } else if (startsWith(base, "tcp:", rest)) {
    line = makeTcpLine(rest);
  } else if (startsWith(base, "listen:", rest)) {
    line = makeListenLine(rest);
    telnetByDefault = true;
  } else if (startsWith(base, "serial:", rest)) {
    if (rest.empty()) throw UsageError("serial: takes a device, e.g. serial:/dev/ttyS0");
    line = makeSerialLine(rest);
  } else {
    throw UsageError("unknown line endpoint: " + spec);
  }
  if (telnet == 1 || (telnet == -1 && telnetByDefault)) line = makeTelnetLine(std::move(line));
  return line;
}

}  // namespace host
