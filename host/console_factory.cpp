#include "host/host.h"

namespace host {
namespace {

// No sysop console: the screen is kept in memory only and no key ever comes.
class NoConsole : public pc::Console {
 public:
  void present(const pc::ScreenView&) override {}
  bool readKey(uint16_t&) override { return false; }
};

}  // namespace

std::unique_ptr<pc::Console> makeConsole(const std::string& spec) {
  if (spec == "none") return std::make_unique<NoConsole>();
  throw UsageError("unknown console: " + spec);
}

}  // namespace host
