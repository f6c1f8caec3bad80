// audio: the sound card through SDL2's audio. The tones are played a little
// behind the machine so that each keeps its length and a sweep has no gaps.
#include <fcntl.h>
#include <unistd.h>

#include "host/sdl_library.h"
#include "host/speakers.h"

namespace host {
namespace {

constexpr int kRate = 48000;
constexpr Uint16 kBufferSamples = 512;  // about 11 ms
constexpr unsigned kLatencyMs = 40;     // a few buffers: no tone is announced late
constexpr int16_t kAmplitude = 6000;

// The sound libraries under SDL print their own complaints on standard error
// while they probe; the sink's one line says what matters.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

class AudioSpeaker : public pc::SpeakerSink {
 public:
  AudioSpeaker() : schedule_(kRate, kLatencyMs, kAmplitude) {}
  ~AudioSpeaker() override { close(); }

  bool open() {
    const char* why = nullptr;
    sdl_ = loadSdl(&why);
    if (!sdl_) {
      speakerWarning("audio", why);
      return false;
    }
    SDL_AudioDeviceID device = 0;
    {
      QuietStderr quiet;
      if (sdl_->InitSubSystem(SDL_INIT_AUDIO) == 0) {
        initialised_ = true;
        device = openDevice();
      }
    }
    if (!initialised_) {
      speakerWarning("audio", std::string("no sound: ") + sdl_->GetError());
      return false;
    }
    if (device == 0) {
      speakerWarning("audio", std::string("no sound device: ") + sdl_->GetError());
      return false;
    }
    device_ = device;
    sdl_->PauseAudioDevice(device_, 0);
    return true;
  }

  void tone(uint64_t ms, unsigned hz) override {
    if (device_) schedule_.push(ms, hz);
  }

  void close() override {
    if (device_) sdl_->CloseAudioDevice(device_);
    device_ = 0;
    if (initialised_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
  }

 private:
  SDL_AudioDeviceID openDevice() {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = [](void* self, Uint8* stream, int bytes) {
      static_cast<AudioSpeaker*>(self)->schedule_.fill(reinterpret_cast<int16_t*>(stream),
                                                       size_t(bytes) / sizeof(int16_t));
    };
    want.userdata = this;
    SDL_AudioSpec have{};
    return sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }

  const SdlLibrary* sdl_ = nullptr;
  ToneSchedule schedule_;
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<pc::SpeakerSink> makeAudioSpeaker() {
  auto speaker = std::make_unique<AudioSpeaker>();
  if (!speaker->open()) return nullptr;
  return speaker;
}

}  // namespace host
