// bell: the sysop console's bell when a sound starts, at most once a second.
#include "host/speakers.h"

namespace host {
namespace {

constexpr uint64_t kMinGapMs = 1000;

class BellSpeaker : public pc::SpeakerSink {
 public:
  void tone(uint64_t ms, unsigned hz) override {
    bool starts = hz != 0 && hz_ == 0;
    hz_ = hz;
    if (!starts || (rung_ && ms - lastMs_ < kMinGapMs)) return;
    rung_ = true;
    lastMs_ = ms;
    if (pc::Console* console = pc::console()) console->bell();
  }

 private:
  unsigned hz_ = 0;
  bool rung_ = false;
  uint64_t lastMs_ = 0;
};

}  // namespace

std::unique_ptr<pc::SpeakerSink> makeBellSpeaker() { return std::make_unique<BellSpeaker>(); }

}  // namespace host
