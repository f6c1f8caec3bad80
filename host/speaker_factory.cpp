#include "host/host.h"

namespace host {

std::unique_ptr<pc::SpeakerSink> makeSpeaker(const std::string& spec) {
  if (spec == "none") return nullptr;
  throw UsageError("unknown speaker sink: " + spec);
}

}  // namespace host
