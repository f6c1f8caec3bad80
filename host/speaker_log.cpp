// log:FILE: one line "<ms> <hz>" per change of tone, 0 for silence.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/speakers.h"

namespace host {
namespace {

class LogSpeaker : public pc::SpeakerSink {
 public:
  explicit LogSpeaker(std::FILE* file) : file_(file) {}
  ~LogSpeaker() override { close(); }

  void tone(uint64_t ms, unsigned hz) override {
    if (!file_) return;
    // Flushed per line, so that a sysop can follow the file while the door runs.
    if (std::fprintf(file_, "%llu %u\n", static_cast<unsigned long long>(ms), hz) < 0 || std::fflush(file_) != 0)
      fail();
  }

  void close() override {
    if (file_ && std::fclose(file_) != 0) speakerWarning("log", std::strerror(errno));
    file_ = nullptr;
  }

 private:
  void fail() {
    speakerWarning("log", std::string("cannot write: ") + std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
  }

  std::FILE* file_;
};

}  // namespace

std::unique_ptr<pc::SpeakerSink> makeLogSpeaker(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file) {
    speakerWarning("log", path + ": " + std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<LogSpeaker>(file);
}

}  // namespace host
