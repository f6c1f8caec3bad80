// Square waves for the wav and audio sinks.
#include <algorithm>

#include "host/speakers.h"

namespace host {

void SquareWave::render(unsigned hz, int16_t* out, size_t count) {
  if (hz == 0) {
    std::fill(out, out + count, int16_t(0));
    phase_ = 0;  // the next tone starts on a fresh cycle
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    out[i] = phase_ < rate_ / 2 ? amplitude_ : int16_t(-amplitude_);
    phase_ = (phase_ + hz) % rate_;
  }
}

ToneSchedule::ToneSchedule(unsigned rate, unsigned latencyMs, int16_t amplitude)
    : wave_(rate, amplitude), latencyMs_(latencyMs) {}

void ToneSchedule::push(uint64_t ms, unsigned hz) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back({ms, hz});
}

uint64_t ToneSchedule::sampleAt(uint64_t ms) const {
  return ms <= anchorMs_ ? 0 : (ms - anchorMs_) * wave_.rate() / 1000;
}

void ToneSchedule::fill(int16_t* out, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t done = 0;
  while (done < count) {
    if (!running_) {
      if (pending_.empty()) break;
      // A sound after silence: start the clock a latency before its first tone.
      running_ = true;
      anchorMs_ = pending_.front().ms > latencyMs_ ? pending_.front().ms - latencyMs_ : 0;
      sinceAnchor_ = 0;
    }
    while (!pending_.empty() && sampleAt(pending_.front().ms) <= sinceAnchor_) {
      hz_ = pending_.front().hz;
      pending_.pop_front();
    }
    if (hz_ == 0 && pending_.empty()) {
      running_ = false;
      break;
    }
    // Up to the next change, to the sample.
    size_t run = count - done;
    if (!pending_.empty()) run = size_t(std::min<uint64_t>(run, sampleAt(pending_.front().ms) - sinceAnchor_));
    wave_.render(hz_, out + done, run);
    done += run;
    sinceAnchor_ += run;
  }
  if (done < count) wave_.render(0, out + done, count - done);
}

}  // namespace host
