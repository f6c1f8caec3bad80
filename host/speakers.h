// The speaker sinks that makeSpeaker() builds from a command-line word. A sink
// that cannot work says so once on standard error; the door goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <deque>
#include <string>

#include "pc/machine.h"

namespace host {

// Each returns nullptr, after its warning, when it cannot start.
std::unique_ptr<pc::SpeakerSink> makeLogSpeaker(const std::string& path);
std::unique_ptr<pc::SpeakerSink> makeWavSpeaker(const std::string& path);
std::unique_ptr<pc::SpeakerSink> makeAudioSpeaker();
std::unique_ptr<pc::SpeakerSink> makeVtSpeaker();
std::unique_ptr<pc::SpeakerSink> makeBellSpeaker();
std::unique_ptr<pc::SpeakerSink> makeExecSpeaker(const std::string& command);

// "rezadi: speaker SINK: WHAT" on standard error.
void speakerWarning(const char* sink, const std::string& what);

// A square wave whose phase runs on across changes of frequency, so a sweep
// has no clicks between its steps.
class SquareWave {
 public:
  SquareWave(unsigned rate, int16_t amplitude) : rate_(rate), amplitude_(amplitude) {}
  void render(unsigned hz, int16_t* out, size_t count);
  unsigned rate() const { return rate_; }

 private:
  unsigned rate_;
  int16_t amplitude_;
  uint64_t phase_ = 0;  // in 1/rate of a cycle
};

// Tones stamped with machine milliseconds, played back a fixed latency behind
// the machine so that each tone keeps its length although it is announced
// only when it starts. Pushed from the machine, pulled by the audio thread.
class ToneSchedule {
 public:
  ToneSchedule(unsigned rate, unsigned latencyMs, int16_t amplitude);
  void push(uint64_t ms, unsigned hz);
  void fill(int16_t* out, size_t count);

 private:
  struct Tone {
    uint64_t ms;
    unsigned hz;
  };
  uint64_t sampleAt(uint64_t ms) const;  // of the current anchor

  std::mutex mutex_;
  std::deque<Tone> pending_;
  SquareWave wave_;
  unsigned latencyMs_;
  bool running_ = false;
  uint64_t anchorMs_ = 0;    // machine ms at the anchor sample
  uint64_t sinceAnchor_ = 0;  // samples played since then
  unsigned hz_ = 0;
};

}  // namespace host
