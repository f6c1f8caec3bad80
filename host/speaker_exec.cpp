// exec:COMMAND: runs COMMAND through /bin/sh when a sound starts after at
// least 10 s of silence, at most once a minute, without waiting for it. The
// command is the sysop's own; nothing the caller sends goes into it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "host/speakers.h"

extern char** environ;

namespace host {
namespace {

constexpr uint64_t kSilenceMs = 10'000;
constexpr uint64_t kMinGapMs = 60'000;
constexpr int kCannotRun = 126, kNotFound = 127;  // the shell's own codes

class ExecSpeaker : public pc::SpeakerSink {
 public:
  explicit ExecSpeaker(std::string command) : command_(std::move(command)) {}
  ~ExecSpeaker() override { reap(); }

  void tone(uint64_t ms, unsigned hz) override {
    reap();
    bool starts = hz != 0 && hz_ == 0;
    if (hz == 0 && hz_ != 0) silentSince_ = ms;
    hz_ = hz;
    if (!starts || ms - silentSince_ < kSilenceMs || (ran_ && ms - lastRunMs_ < kMinGapMs)) return;
    ran_ = true;
    lastRunMs_ = ms;
    run();
  }

  void close() override { reap(); }

 private:
  void run() {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Never the caller's line: the door's standard input and output may be it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Its own process group, with the signals as a fresh program has them,
    // so that the terminal's keys and the door's end leave it alone.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::string shell = "/bin/sh", dashC = "-c";
    char* argv[] = {shell.data(), dashC.data(), command_.data(), nullptr};
    pid_t pid;
    int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
      warnOnce(std::string("cannot start /bin/sh: ") + std::strerror(error));
    else
      children_.push_back(pid);
  }

  // Collects the children that have ended, without waiting for the others.
  void reap() {
    for (size_t i = 0; i < children_.size();) {
      int status;
      pid_t done = waitpid(children_[i], &status, WNOHANG);
      if (done == 0) {
        ++i;
        continue;
      }
      if (done > 0 && WIFEXITED(status) &&
          (WEXITSTATUS(status) == kCannotRun || WEXITSTATUS(status) == kNotFound))
        warnOnce("the command could not run (exit " + std::to_string(WEXITSTATUS(status)) + ")");
      children_.erase(children_.begin() + long(i));
    }
  }

  void warnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    speakerWarning("exec", what);
  }

  std::string command_;
  std::vector<pid_t> children_;
  unsigned hz_ = 0;
  uint64_t silentSince_ = 0;  // the machine starts silent
  bool ran_ = false;
  uint64_t lastRunMs_ = 0;
  bool warned_ = false;
};

}  // namespace

std::unique_ptr<pc::SpeakerSink> makeExecSpeaker(const std::string& command) {
  return std::make_unique<ExecSpeaker>(command);
}

}  // namespace host
