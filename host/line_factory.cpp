#include "host/host.h"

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

}  // namespace

std::unique_ptr<pc::LineEndpoint> makeLine(const std::string& spec) {
  if (spec == "none") return std::make_unique<NoLine>();
  throw UsageError("unknown line endpoint: " + spec);
}

}  // namespace host
