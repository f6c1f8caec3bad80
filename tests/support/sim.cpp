/*
 * Runs the DOS machine on scripted time and input. The clock advances when the machine waits: it
 * asks its sources for nextEventMs() and jumps to the earliest answer or to the timeout. The
 * console and the line then hand over, through readKey() and read(), whatever is due at that time,
 * so the two sides must agree on what counts as due. bootMachine() builds these parts, keeps plain
 * pointers for the test, gives ownership to pc and boots last.
 */
#include "tests/support/sim.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>

#include "pc/dos.h"

namespace sim {
namespace {

using namespace std::chrono;

// Counts seconds from 1970 with no time zone applied, so 1970-01-02 00:01:00 gives 86400 + 60 =
// 86460.
int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second) {
  sys_days d = std::chrono::year(year) / std::chrono::month(unsigned(month)) / std::chrono::day(unsigned(day));
  return d.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL + second;
}

// Waits in a row that may end without moving the clock: 99 return at once, the 100th jumps by its
// whole timeout.
constexpr int kStallLimit = 100;

}  // namespace

VirtualClock::VirtualClock(int year, int month, int day, int hour, int minute, int second)
    : wallAtStart_(civilSeconds(year, month, day, hour, minute, second)) {}

std::tm VirtualClock::localTime() {
  // The unsigned difference holds because now_ starts at kStart and wait() never moves it back.
  int64_t secs = wallAtStart_ + int64_t((now_ - kStart) / 1000);
  // Rounds towards the earlier day before 1970, where plain division would round towards zero:
  // secs = -1 gives day -1, leaving rest = 86399, which is 23:59:59.
  sys_days days{std::chrono::days(secs >= 0 ? secs / 86400 : (secs - 86399) / 86400)};
  int64_t rest = secs - days.time_since_epoch().count() * 86400LL;
  year_month_day ymd{days};
  std::tm t{};
  t.tm_year = int(ymd.year()) - 1900;
  t.tm_mon = int(unsigned(ymd.month())) - 1;
  t.tm_mday = int(unsigned(ymd.day()));
  t.tm_hour = int(rest / 3600);
  t.tm_min = int(rest / 60 % 60);
  t.tm_sec = int(rest % 60);
  t.tm_wday = int(weekday{days}.c_encoding());
  t.tm_yday = int((days - sys_days{ymd.year() / January / 1}).count());
  return t;
}

// Shifts only the wall clock; now_ stays, so scheduled keys and bytes keep their times. With 2700
// ms elapsed, two whole seconds are taken off the target and the next second still turns 300 ms
// later.
void VirtualClock::setLocalTime(int hour, int minute, int second) {
  std::tm t = localTime();
  int64_t target = civilSeconds(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, hour, minute, second);
  // Keep the sub-second phase of the machine clock.
  wallAtStart_ = target - int64_t((now_ - kStart) / 1000);
}

void VirtualClock::wait(const std::vector<const pc::Waitable*>& sources, int timeoutMs) {
  ++waits_;
  uint64_t until = now_ + uint64_t(std::max(timeoutMs, 0));
  for (const pc::Waitable* s : sources) {
    // A negative answer means no event. A time already past is raised to now_, so the clock cannot
    // run backwards.
    int64_t at = s->nextEventMs();
    if (at >= 0) until = std::min(until, std::max(uint64_t(at), now_));
  }
  // Only a wait with a positive timeout counts as stalled; a zero timeout is a plain poll and
  // resets the count below.
  if (until == now_ && timeoutMs > 0) {
    // Something claims to be ready but nobody takes it: move on regardless
    // rather than spin for ever.
    if (++stalled_ < kStallLimit) return;
    until = now_ + uint64_t(timeoutMs);
  }
  stalled_ = 0;
  now_ = until;
}

// ---- ScriptConsole ----

void ScriptConsole::type(std::string_view text) {
  // The unsigned char keeps bytes above 0x7F from being sign-extended into the scan-code half of
  // the key word.
  for (unsigned char c : text) keys_.push_back({-1, uint16_t(c)});
}
void ScriptConsole::key(uint16_t biosKey) { keys_.push_back({-1, biosKey}); }
void ScriptConsole::keyAt(uint64_t ms, uint16_t biosKey) {
  Key k{int64_t(ms), biosKey};
  // Among timed keys, upper_bound puts a new one after those of the same time, so equal times keep
  // the order of the calls.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k, [](const Key& a, const Key& b) {
    return a.at >= 0 && b.at >= 0 && a.at < b.at;
  });
  keys_.insert(it, k);
}

// These are the head and tail pointers of the keyboard buffer in the BIOS data area; equal
// pointers mean it is empty.
bool ScriptConsole::biosBufferEmpty() const { return peek(0x40, 0x1A) == peek(0x40, 0x1C); }

bool ScriptConsole::releasable(const Key& k) const {
  return k.at >= 0 ? uint64_t(k.at) <= clock_.now() : biosBufferEmpty();
}

void ScriptConsole::present(const pc::ScreenView& view) {
  ++presents;
  graphics = view.graphics;
  // 80 x 25 cells of a character and an attribute byte make 4000 bytes. A view without text leaves
  // the previous text in place.
  if (view.text) text.assign(reinterpret_cast<const char*>(view.text), 4000);
  cursorRow = view.cursorRow;
  cursorCol = view.cursorCol;
  cursorVisible = view.cursorVisible;
  // A change of cursor visibility alone adds no frame.
  if (frames.empty() || frames.back().text != text || frames.back().cursorRow != cursorRow ||
      frames.back().cursorCol != cursorCol || frames.back().graphics != graphics)
    frames.push_back({clock_.now(), text, cursorRow, cursorCol, graphics});
}

// Searches row by row, newest frame first, so a needle running over a row's end is not found. The
// pointer is good only until present() adds another frame.
const ScriptConsole::Frame* ScriptConsole::frameWith(std::string_view needle) const {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    for (int r = 1; r <= 25; ++r)
      if (it->row(r).find(needle) != std::string::npos) return &*it;
  }
  return nullptr;
}

std::string ScriptConsole::Frame::row(int r) const {
  std::string s;
  for (int c = 0; c < 80; ++c) s.push_back(text[size_t(((r - 1) * 80 + c) * 2)]);
  return s;
}

// Only the front key is considered: one that is not yet due holds back those behind it.
bool ScriptConsole::readKey(uint16_t& key) {
  if (keys_.empty() || !releasable(keys_.front())) return false;
  key = keys_.front().code;
  keys_.pop_front();
  return true;
}

bool ScriptConsole::readMouse(pc::MouseEvent& event) {
  if (mouse_.empty()) return false;
  event = mouse_.front();
  mouse_.pop_front();
  return true;
}

int ScriptConsole::runShell(const std::string& shell) {
  shells.push_back(shell);
  if (whileShellRuns) whileShellRuns();
  return shellResult_;
}

int64_t ScriptConsole::nextEventMs() const {
  if (keys_.empty()) return -1;
  const Key& k = keys_.front();
  if (k.at >= 0) return k.at;
  // An untimed key is ready now if the BIOS buffer is empty. Otherwise the program must first take
  // what is there, and the key sets no time.
  return biosBufferEmpty() ? int64_t(clock_.now()) : -1;
}

std::string ScriptConsole::row(int r) const { return Frame{0, text, 0, 0, false}.row(r); }

// ---- ScriptLine ----

void ScriptLine::send(std::string_view bytes) { chunks_.push_back({-1, std::string(bytes)}); }

void ScriptLine::sendAt(uint64_t ms, std::string_view bytes) {
  Chunk c{int64_t(ms), std::string(bytes)};
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), c, [](const Chunk& a, const Chunk& b) {
    return a.at >= 0 && b.at >= 0 && a.at < b.at;
  });
  chunks_.insert(it, std::move(c));
}

void ScriptLine::release() {
  while (!chunks_.empty()) {
    const Chunk& c = chunks_.front();
    // An untimed chunk waits until ready_ is drained, so send("ab") and send("cd") arrive in two
    // reads, even if the buffer has room for both.
    bool due = c.at >= 0 ? uint64_t(c.at) <= clock_.now() : ready_.empty();
    if (!due) return;
    // Appended before the pop, because c refers to the front element.
    ready_ += c.bytes;
    chunks_.pop_front();
  }
}

size_t ScriptLine::read(uint8_t* buffer, size_t max) {
  if (!carrier()) return 0;
  release();
  size_t n = std::min(max, ready_.size());
  std::memcpy(buffer, ready_.data(), n);
  ready_.erase(0, n);
  return n;
}

void ScriptLine::flush() {
  ++flushes;
  flushed += pending_;
  received += pending_;
  pending_.clear();
}

// The scheduled drop takes effect when the carrier is next asked for. dropAt_ stays set, so after
// that time setCarrier(true) does not last.
bool ScriptLine::carrier() {
  if (dropAt_ >= 0 && clock_.now() >= uint64_t(dropAt_)) carrier_ = false;
  return carrier_;
}

void ScriptLine::setFormat(int dataBits, char parity, int stopBits) {
  format = std::to_string(dataBits) + parity + std::to_string(stopBits);
}

void ScriptLine::setModemControl(bool d, bool r) {
  dtr = d;
  rts = r;
}

int64_t ScriptLine::nextEventMs() const {
  // Once carrier_ is false the drop is no longer announced, or its past time would keep the clock
  // from moving.
  int64_t next = dropAt_ >= 0 && carrier_ ? dropAt_ : -1;
  if (!chunks_.empty()) {
    const Chunk& c = chunks_.front();
    int64_t at = c.at >= 0 ? c.at : (ready_.empty() ? int64_t(clock_.now()) : -1);
    if (at >= 0 && (next < 0 || at < next)) next = at;
  }
  return next;
}

// ---- a signal at a machine time ----

namespace {

class ExitSignal : public pc::Pollable, public pc::Waitable {
 public:
  void arm(const VirtualClock& clock, uint64_t ms, int code) {
    clock_ = &clock;
    at_ = ms;
    code_ = code;
    armed_ = true;
  }
  void poll() override {
    if (!armed_ || clock_->now() < at_) return;
    // Disarmed before the call, so a poll made during it could not fire a second time.
    armed_ = false;
    pc::requestExit(code_);
  }
  const pc::Waitable* waitSource() override { return armed_ ? this : nullptr; }
  int64_t nextEventMs() const override { return armed_ ? int64_t(at_) : -1; }

 private:
  const VirtualClock* clock_ = nullptr;
  uint64_t at_ = 0;
  int code_ = 0;
  bool armed_ = false;
};

}  // namespace

void requestExitAt(const Machine& machine, uint64_t ms, int code) {
  // Registered on the first call only; later calls arm the same object again and replace a time
  // still pending.
  static ExitSignal* signal = [] {
    auto* s = new ExitSignal;  // lives with the machine
    pc::addPollable(s);
    return s;
  }();
  signal->arm(*machine.clock, ms, code);
}

// ---- set-up ----

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rezadi-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void reportConOnExit(const Machine& m) {
  // Sends text buffered so far to the old standard output before the descriptor is replaced.
  std::fflush(stdout);
  std::FILE* out = std::tmpfile();
  if (!out || dup2(fileno(out), STDOUT_FILENO) < 0) throw std::runtime_error("no file for standard output");
  const ScriptConsole* console = m.console;
  pc::setProcessExit([console, out](int code) {
    // Pushes the last buffered output into the file before it is read back.
    std::fflush(stdout);
    std::string stray;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) stray += char(c);
    std::fputs(console->closedTranscript.c_str(), stderr);
    if (!stray.empty()) std::fprintf(stderr, "[standard output: %s]", stray.c_str());
    std::fflush(stderr);
    // Skips destructors and atexit handlers, hence the explicit flush of stderr above.
    std::_Exit(code);
  });
}

Machine bootMachine(const Setup& setup) {
  // Built first because the console and the lines keep a reference to it. Each plain pointer in m
  // is taken before its owner is moved away.
  Machine m{};
  auto clock = std::make_unique<VirtualClock>(setup.year, setup.month, setup.day, setup.hour, setup.minute,
                                              setup.second);
  m.clock = clock.get();
  auto console = std::make_unique<ScriptConsole>(*m.clock);
  m.console = console.get();
  for (int i = 0; i < 4; ++i) {
    if (!setup.lines[i]) continue;
    auto line = std::make_unique<ScriptLine>(*m.clock);
    m.line[i] = line.get();
    pc::setLine(i + 1, std::move(line));
  }
  auto speaker = std::make_unique<RecordingSpeaker>();
  m.speaker = speaker.get();
  pc::addSpeaker(std::move(speaker));
  m.cDrive = setup.cDrive.empty() ? makeTempDir() : setup.cDrive;
  pc::setDrive('C', m.cDrive);
  if (setup.recordPortWrites) {
    // Static because the observer outlives this call. A second boot in the same process goes on
    // adding to the same list.
    static std::vector<PortWrite> portWrites;
    m.portWrites = &portWrites;
    pc::observePortWrites([](uint16_t port, uint8_t value) { portWrites.push_back({port, value}); });
  }
  pc::setClock(std::move(clock));
  // m.console still points to the scripted console when a wrapper is installed, so the wrapper
  // must keep it alive.
  pc::setConsole(setup.wrapConsole ? setup.wrapConsole(std::move(console)) : std::move(console));
  pc::boot();
  return m;
}

}  // namespace sim
