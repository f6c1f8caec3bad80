/*
 * Turns one command-line word into a speaker sink; prefixed words carry an argument, the others
 * must match whole.
 */
#include "host/host.h"
#include "host/speakers.h"

namespace host {

// nullptr means either "none" or a sink that could not start; a bad word throws UsageError.
std::unique_ptr<pc::SpeakerSink> makeSpeaker(const std::string& word) {
  auto argument = [&](const char* prefix) {
    std::string value = word.substr(std::string(prefix).size());
    if (value.empty()) throw UsageError("speaker sink " + word + " needs an argument");
    return value;
  };
  if (word.rfind("log:", 0) == 0) return makeLogSpeaker(argument("log:"));
  if (word.rfind("wav:", 0) == 0) return makeWavSpeaker(argument("wav:"));
  if (word.rfind("exec:", 0) == 0) return makeExecSpeaker(argument("exec:"));
  if (word == "audio") return makeAudioSpeaker();
  if (word == "vt") return makeVtSpeaker();
  if (word == "bell") return makeBellSpeaker();
  if (word == "none") return nullptr;
  throw UsageError("unknown speaker sink: " + word);
}

}  // namespace host
