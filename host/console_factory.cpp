#include "host/consoles.h"
#include "host/host.h"

namespace host {

namespace {

// No sysop console: the screen is kept in memory only and no key ever comes.
class NoConsole : public pc::Console {
 public:
  void present(const pc::ScreenView&) override {}
  bool readKey(uint16_t&) override { return false; }
  bool endOfInput() const override { return true; }
};

}  // namespace

std::unique_ptr<pc::Console> makeConsole(const std::string& word) {
  if (word == "none") return std::make_unique<NoConsole>();
  if (word == "tty") return makeTtyConsole();
  if (word == "window") return makeWindowConsole();
  if (word.rfind("unix:", 0) == 0) return makeUnixConsole(word.substr(5));
  throw UsageError("unknown console: " + word);
}

}  // namespace host
