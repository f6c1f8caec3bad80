// wav:FILE: the square wave the speaker makes, 16-bit mono PCM, from the
// first tone on; silence between tones is kept.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/speakers.h"

namespace host {
namespace {

constexpr unsigned kRate = 22050;
constexpr int16_t kAmplitude = 8000;
constexpr uint32_t kHeaderBytes = 44;
// Keeps header and data together within the 32 bits of the header's size fields.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

// Low byte first: 22050 (0x5622) in 4 bytes becomes 22 56 00 00.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> header(uint32_t dataBytes) {
  std::vector<uint8_t> h;
  for (char c : std::string("RIFF")) h.push_back(uint8_t(c));
  // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
  putLe(h, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) h.push_back(uint8_t(c));
  putLe(h, 16, 4);         // fmt chunk size
  putLe(h, 1, 2);          // PCM
  putLe(h, 1, 2);          // mono
  putLe(h, kRate, 4);
  putLe(h, kRate * 2, 4);  // bytes a second
  putLe(h, 2, 2);          // bytes a frame
  putLe(h, 16, 2);         // bits a sample
  for (char c : std::string("data")) h.push_back(uint8_t(c));
  putLe(h, dataBytes, 4);
  return h;
}

// A tone's length is known only when the next change arrives, so each call writes the stretch that
// has just ended and then remembers the new frequency.
class WavSpeaker : public pc::SpeakerSink {
 public:
  explicit WavSpeaker(std::FILE* file) : file_(file), wave_(kRate, kAmplitude) {}
  ~WavSpeaker() override { close(); }

  void tone(uint64_t ms, unsigned hz) override {
    if (!file_) return;
    if (!started_) {
      if (hz == 0) return;
      started_ = true;
      startMs_ = ms;
    }
    renderUntil(ms);
    hz_ = hz;
  }

  void close() override {
    if (!file_) return;
    // A tone still sounding has no later change to end it, so it runs up to now; silence at the
    // end is not written.
    if (started_ && hz_ != 0) renderUntil(pc::nowMs());
    // Replaces the placeholder header now that the data size is known; the cap in renderUntil
    // makes it fit 32 bits.
    std::vector<uint8_t> h = header(uint32_t(samples_ * 2));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size())
      speakerWarning("wav", std::string("cannot write: ") + std::strerror(errno));
    if (std::fclose(file_) != 0) speakerWarning("wav", std::strerror(errno));
    file_ = nullptr;
  }

 private:
  void renderUntil(uint64_t ms) {
    // Counted from the start rather than per tone, so rounding does not add up: 20 ms is 441
    // samples, while twenty separate 1 ms steps of 22 would give 440.
    uint64_t target = ms > startMs_ ? (ms - startMs_) * kRate / 1000 : 0;
    if ((target * 2) > kMaxDataBytes) target = kMaxDataBytes / 2;
    int16_t block[4096];
    uint8_t bytes[sizeof block];
    while (file_ && samples_ < target) {
      size_t n = size_t(std::min<uint64_t>(target - samples_, std::size(block)));
      wave_.render(hz_, block, n);
      for (size_t i = 0; i < n; ++i) {
        bytes[2 * i] = uint8_t(block[i]);
        bytes[2 * i + 1] = uint8_t(uint16_t(block[i]) >> 8);
      }
      if (std::fwrite(bytes, 2, n, file_) != n) {
        speakerWarning("wav", std::string("cannot write: ") + std::strerror(errno));
        std::fclose(file_);
        // With file_ null, later tones and close do nothing, so the warning comes once.
        file_ = nullptr;
        return;
      }
      samples_ += n;
    }
  }

  std::FILE* file_;
  SquareWave wave_;
  bool started_ = false;
  uint64_t startMs_ = 0;
  uint64_t samples_ = 0;
  unsigned hz_ = 0;
};

}  // namespace

std::unique_ptr<pc::SpeakerSink> makeWavSpeaker(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  // Reserves the header's 44 bytes, so that samples follow it and close can write over it.
  std::vector<uint8_t> h = header(0);
  if (!file || std::fwrite(h.data(), 1, h.size(), file) != h.size()) {
    speakerWarning("wav", path + ": " + std::strerror(errno));
    if (file) std::fclose(file);
    return nullptr;
  }
  return std::make_unique<WavSpeaker>(file);
}

}  // namespace host
