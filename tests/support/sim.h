// The simulated machine's back ends: a clock that moves only when the machine
// waits, a scripted sysop keyboard that records the screen, and a scripted
// caller on the line. The machine itself is the real one.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace sim {

class VirtualClock : public pc::Clock {
 public:
  // Local wall-clock time at machine start.
  explicit VirtualClock(int year = 2026, int month = 12, int day = 22, int hour = 12, int minute = 0,
                        int second = 0);
  uint64_t monotonicMs() override { return now_; }
  std::tm localTime() override;
  void wait(const std::vector<const pc::Waitable*>& sources, int timeoutMs) override;

  void setLocalTime(int hour, int minute, int second);  // keeps the date
  uint64_t now() const { return now_; }
  uint64_t waits() const { return waits_; }
  void advance(uint64_t ms) { now_ += ms; }

 private:
  static constexpr uint64_t kStart = 1'000'000;
  uint64_t now_ = kStart;
  int64_t wallAtStart_;  // seconds, local time as if it were UTC
  uint64_t waits_ = 0;
  int stalled_ = 0;
};

// Keys come either at a machine time, or "when the door waits": one at a
// time, whenever the BIOS keyboard buffer is empty.
class ScriptConsole : public pc::Console {
 public:
  explicit ScriptConsole(const VirtualClock& clock) : clock_(clock) {}

  void type(std::string_view text);       // ASCII keys, released as the door waits
  void key(uint16_t biosKey);             // one BIOS key word (scan << 8 | ASCII)
  void keyAt(uint64_t ms, uint16_t biosKey);
  void mouse(const pc::MouseEvent& event) { mouse_.push_back(event); }
  // With nothing left to type, report end of input.
  void closeWhenDry() { closeWhenDry_ = true; }
  void setShellResult(int result) { shellResult_ = result; }
  // Runs while the sysop's shell does, which the machine waits for: a long
  // shell moves the clock, a caller may hang up meanwhile.
  std::function<void()> whileShellRuns;

  // pc::Console
  void present(const pc::ScreenView& view) override;
  bool readKey(uint16_t& key) override;
  bool readMouse(pc::MouseEvent& event) override;
  int runShell(const std::string& shell) override;
  void bell() override { ++bells; }
  bool endOfInput() const override { return closeWhenDry_ && keys_.empty(); }
  int64_t nextEventMs() const override;
  void close(std::string_view transcript) override { closedTranscript = std::string(transcript); }

  // Every distinct screen shown, in order (the end of the door blanks the
  // screen, so tests judge what was shown before).
  struct Frame {
    uint64_t ms;
    std::string text;
    int cursorRow, cursorCol;
    bool graphics;
    std::string row(int r) const;
  };
  std::vector<Frame> frames;
  // The last frame whose text contains needle, or null.
  const Frame* frameWith(std::string_view needle) const;

  // What the console last showed.
  std::string text = std::string(4000, '\0');
  int cursorRow = 1, cursorCol = 1;
  bool cursorVisible = true;
  bool graphics = false;
  int presents = 0;
  int bells = 0;
  std::vector<std::string> shells;
  std::string closedTranscript;

  // Row r (1-25) of the last presented text screen, characters only.
  std::string row(int r) const;
  uint8_t attr(int r, int c) const { return uint8_t(text[size_t(((r - 1) * 80 + (c - 1)) * 2 + 1)]); }

 private:
  struct Key {
    int64_t at;  // -1: when the door waits
    uint16_t code;
  };
  bool biosBufferEmpty() const;
  bool releasable(const Key& k) const;

  const VirtualClock& clock_;
  std::deque<Key> keys_;
  std::deque<pc::MouseEvent> mouse_;
  bool closeWhenDry_ = false;
  int shellResult_ = -1;
};

// The caller at the other end of a COM port.
class ScriptLine : public pc::LineEndpoint {
 public:
  explicit ScriptLine(const VirtualClock& clock) : clock_(clock) {}

  void send(std::string_view bytes);                // released once earlier bytes are read
  void sendAt(uint64_t ms, std::string_view bytes);
  void dropCarrierAt(uint64_t ms) { dropAt_ = int64_t(ms); }
  void setCarrier(bool on) {
    carrier_ = on;
    pc::lineNews();
  }
  void setClearToSend(bool on) {
    cts_ = on;
    pc::lineNews();
  }

  // pc::LineEndpoint
  size_t read(uint8_t* buffer, size_t max) override;
  void write(const uint8_t* data, size_t length) override { pending_.append(reinterpret_cast<const char*>(data), length); }
  void flush() override;
  bool carrier() override;
  bool clearToSend() override { return cts_; }
  void setSpeed(long bps) override { speed = bps; }
  void setFormat(int dataBits, char parity, int stopBits) override;
  void setModemControl(bool dtr, bool rts) override;
  int64_t nextEventMs() const override;

  std::string received;  // everything the door sent, flushed or not
  std::string flushed;   // what had been flushed
  long speed = 0;
  std::string format;    // e.g. "8N1"
  bool dtr = false, rts = false;
  int flushes = 0;

 private:
  struct Chunk {
    int64_t at;  // -1: once earlier bytes are read
    std::string bytes;
  };
  void release();

  const VirtualClock& clock_;
  std::deque<Chunk> chunks_;
  std::string ready_;
  std::string pending_;
  bool carrier_ = true;
  bool cts_ = true;
  int64_t dropAt_ = -1;
};

class RecordingSpeaker : public pc::SpeakerSink {
 public:
  void tone(uint64_t ms, unsigned hz) override { tones.push_back({ms, hz}); }
  struct Tone {
    uint64_t ms;
    unsigned hz;
  };
  std::vector<Tone> tones;
};

struct PortWrite {
  uint16_t port;
  uint8_t value;
  bool operator==(const PortWrite&) const = default;
};

struct Machine {
  VirtualClock* clock;
  ScriptConsole* console;
  ScriptLine* line[4];  // null where the port has no line
  RecordingSpeaker* speaker;
  std::string cDrive;   // host directory of C:
  std::vector<PortWrite>* portWrites;  // every outportb, in order (Setup::recordPortWrites)
};

struct Setup {
  int year = 2026, month = 12, day = 22, hour = 12, minute = 0, second = 0;
  bool lines[4] = {true, false, false, false};  // which COM ports get a ScriptLine
  std::string cDrive;  // empty: a new temporary directory
  bool recordPortWrites = false;
  // Given the scripted console, returns the console the machine gets (one
  // that passes everything on and shows the screen somewhere else too).
  std::function<std::unique_ptr<pc::Console>(std::unique_ptr<pc::Console>)> wrapConsole;
};

// Installs the simulated back ends and boots the machine. Once per process,
// or again after pc::powerOff() for a new machine.
Machine bootMachine(const Setup& setup = Setup());

// For the child of a death test: standard output goes to a file of its own,
// and when the program ends, what the console (CON) said is written on
// standard error, then anything that reached standard output instead, as
// "[standard output: ...]", and the process ends with the exit code. The
// death test's pattern then reads the console's words alone.
void reportConOnExit(const Machine& m);

// A termination signal at machine time ms: pc::requestExit(code) then, as
// the host's handler does. The clock stops there as for any event. One
// pending at a time.
void requestExitAt(const Machine& machine, uint64_t ms, int code = 0);

// A new empty temporary directory.
std::string makeTempDir();

// A host file's bytes, whole; "" when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace sim
