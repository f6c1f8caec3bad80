#include "host/host.h"
#include "host/speakers.h"

namespace host {

std::unique_ptr<pc::SpeakerSink> makeSpeaker(const std::string& spec) {
  auto argument = [&](const char* prefix) {
    std::string value = spec.substr(std::string(prefix).size());
    if (value.empty()) throw UsageError("speaker sink " + spec + " needs an argument");
    return value;
  };
  if (spec.rfind("log:", 0) == 0) return makeLogSpeaker(argument("log:"));
  if (spec.rfind("wav:", 0) == 0) return makeWavSpeaker(argument("wav:"));
  if (spec.rfind("exec:", 0) == 0) return makeExecSpeaker(argument("exec:"));
  if (spec == "audio") return makeAudioSpeaker();
  if (spec == "vt") return makeVtSpeaker();
  if (spec == "bell") return makeBellSpeaker();
  if (spec == "none") return nullptr;
  throw UsageError("unknown speaker sink: " + spec);
}

}  // namespace host
