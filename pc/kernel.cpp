// The machine's core: memory, vectors and services, ports, the 8259 pair, the
// exit list, the clock and the idle wait.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace pc {

namespace detail {
std::atomic<uint32_t> lineNewsSerial{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
constinit bool exiting = false;
constinit EntryGate gate;
constinit uint8_t memory[0x110000] = {};
constinit std::array<PortDevice*, 0x10000> ports{};
}  // namespace detail

using detail::entry;
using detail::gate;
using detail::kServiceSegment;
using detail::kServiceStride;
using detail::memory;
using detail::ports;

namespace {

constexpr uint16_t kThunkSegment = 0xE000;  // addresses of guest handlers
constexpr int kMaxThunks = 64;
constexpr int kEntriesPerTickCheck = 256;
// How long an ending program's output may wait for a caller who holds it.
constexpr uint64_t kExitGraceMs = 250;

// Edge-triggered, as the PC programs its 8259s: a rising request line sets
// the request bit, acknowledging or lowering the line before that clears it.
struct Pic {
  uint8_t imr = 0xFF, irr = 0, isr = 0, level = 0;
};

// What every entry point and port access touches: constant-initialised, so
// reaching it costs neither a guard nor an indirection.
struct Hot {
  bool booted = false;
  bool inInterrupt = false;
  // An unmasked interrupt request waits for delivery.
  bool irqPending = false;
  int polledAtEntries = 0;  // devices that asked to be polled at every entry point
  bool wakeNow = false;     // the next wait returns at once
  std::array<Pic, 2> pic{};
  std::array<ISR, kMaxThunks> thunks{};
  int thunkCount = 0;
};
constinit Hot hot;

struct Machine {
  Options options;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Console> console;
  std::array<std::unique_ptr<LineEndpoint>, 4> lines;
  std::vector<std::unique_ptr<SpeakerSink>> speakers;
  std::map<char, std::string> drives{{'C', "/"}};
  std::function<void(int)> processExit = [](int code) { std::exit(code); };

  std::array<std::vector<Service>, 256> services;
  std::vector<std::function<void()>> machineExit;
  std::function<void(uint16_t, uint8_t)> portWriteObserver;
  std::vector<Pollable*> pollables;
  std::vector<Pollable*> polled;  // the subset polled at every entry point

  uint64_t bootMs = 0;
  uint32_t bootTicks = 0;      // BIOS ticks since midnight at boot

  std::vector<void (*)()> exitList;
  uint64_t exitStartMs = 0;
  std::function<ScreenView()> screenSource;
  std::string conTranscript;
  std::vector<std::function<void()>> powerOff;
};

// Written from signal handlers: a lock-free atomic of its own.
std::atomic<int> exitRequest{-1};
static_assert(std::atomic<int>::is_always_lock_free);

constinit Machine* machine = nullptr;  // lives until the process ends

Machine& m() {
  if (!machine) [[unlikely]] machine = new Machine;
  return *machine;
}

uint32_t linear(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 4) + off; }

std::vector<Service>* serviceAt(uint16_t seg, uint16_t off) {
  if (seg != kServiceSegment || off % kServiceStride != 0 || off / kServiceStride >= 256) return nullptr;
  return &m().services[off / kServiceStride];
}

int thunkAt(uint16_t seg, uint16_t off) {
  if (seg != kThunkSegment || off % 4 != 0) return -1;
  int n = off / 4;
  return n < hot.thunkCount ? n : -1;
}

}  // namespace

void detail::dispatchThroughTable(uint32_t vector, REGS& regs, SREGS& sregs) {
  uint16_t seg = uint16_t(vector >> 16), off = uint16_t(vector);
  if (std::vector<Service>* services = serviceAt(seg, off)) {
    for (auto& service : *services)
      if (service(regs, sregs)) return;
    return;
  }
  if (int t = thunkAt(seg, off); t >= 0) hot.thunks[t]();
}

namespace {
using detail::dispatch;

void noteAttention() {
  bool due = hot.irqPending || hot.polledAtEntries > 0 || exitRequest.load(std::memory_order_relaxed) >= 0;
  gate.attention.store(due, std::memory_order_relaxed);
}

void noteRequests() {
  Pic& master = hot.pic[0];
  Pic& slave = hot.pic[1];
  uint8_t cascade = (slave.irr & ~slave.imr) ? 0x04 : 0;
  hot.irqPending = ((master.irr | cascade) & ~master.imr) != 0;
  noteAttention();
}

void deliverInterrupts() {
  while (gate.interruptsEnabled && !hot.inInterrupt && hot.irqPending) {
    // Slave requests appear on master line 2.
    Pic& master = hot.pic[0];
    Pic& slave = hot.pic[1];
    uint8_t slavePending = slave.irr & ~slave.imr;
    uint8_t masterIrr = master.irr | (slavePending ? 0x04 : 0);
    uint8_t pending = masterIrr & ~master.imr;
    int line = -1;
    for (int i = 0; i < 8; ++i) {
      if (master.isr & (1u << i)) break;  // equal or higher priority in service
      if (pending & (1u << i)) { line = i; break; }
    }
    if (line < 0) return;
    int vector;
    if (line == 2 && slavePending) {
      int sline = -1;
      for (int i = 0; i < 8; ++i) {
        if (slave.isr & (1u << i)) break;
        if (slavePending & (1u << i)) { sline = i; break; }
      }
      if (sline < 0) return;
      slave.isr |= uint8_t(1u << sline);
      slave.irr &= uint8_t(~(1u << sline));
      master.isr |= 0x04;
      vector = 0x70 + sline;
    } else {
      if (line == 2) return;
      master.isr |= uint8_t(1u << line);
      master.irr &= uint8_t(~(1u << line));
      vector = 0x08 + line;
    }
    noteRequests();
    REGS regs{};
    SREGS sregs{};
    hot.inInterrupt = true;
    bool saved = gate.interruptsEnabled;
    gate.interruptsEnabled = false;
    dispatch(vector, regs, sregs);
    gate.interruptsEnabled = saved;
    hot.inInterrupt = false;
  }
}

class PicPorts final : public PortDevice {
 public:
  uint8_t in(uint16_t port) override {
    Pic& p = hot.pic[port >= 0xA0];
    return (port & 1) ? p.imr : p.irr;
  }
  void out(uint16_t port, uint8_t value) override {
    Pic& p = hot.pic[port >= 0xA0];
    if (port & 1) {
      p.imr = value;
    } else if (value == 0x20) {  // non-specific end of interrupt
      for (int i = 0; i < 8; ++i)
        if (p.isr & (1u << i)) { p.isr &= uint8_t(~(1u << i)); break; }
    } else if ((value & 0xF8) == 0x60) {  // specific end of interrupt
      p.isr &= uint8_t(~(1u << (value & 7)));
    }
    noteRequests();
  }
};

// Reading the clock costs more than an entry point; the 55 ms tick can
// afford to look only every so often.
void updateTicks() {
  Machine& mc = m();
  gate.entriesToTicks = kEntriesPerTickCheck;
  // 1193182 / 65536 ticks a second; the count wraps at midnight.
  constexpr uint64_t kTicksPerDay = 0x1800B0;
  uint64_t ticks = mc.bootTicks + (nowMs() * 1193182ull) / (65536ull * 1000ull);
  uint32_t today = uint32_t(ticks % kTicksPerDay);
  uint32_t old = uint32_t(peek(0x40, 0x6C)) | (uint32_t(peek(0x40, 0x6E)) << 16);
  if (today == old) return;
  if (today < old) pokeb(0x40, 0x70, 1);
  poke(0x40, 0x6C, uint16_t(today));
  poke(0x40, 0x6E, uint16_t(today >> 16));
  // Time went by: a line's state may have changed with it (a peer that has
  // taken nothing for too long, a modem's carrier).
  lineNews();
}

}  // namespace

// The part of an entry point that runs only when something may be due.
void detail::entrySlow() {
  Machine& mc = m();
  if (!hot.booted) return;
  if (gate.entriesToTicks <= 0) updateTicks();
  for (size_t i = 0; i < mc.polled.size(); ++i) mc.polled[i]->poll();
  deliverInterrupts();
  // The exit runs on the main line with interrupts on, as a DOS program's
  // break handling does: not inside a handler, where no further interrupt
  // (the XON that would release held output) could be delivered.
  if (exitRequest.load(std::memory_order_relaxed) >= 0 && !hot.inInterrupt && gate.interruptsEnabled) {
    int code = exitRequest.exchange(-1, std::memory_order_relaxed);
    noteAttention();
    if (code >= 0 && !detail::exiting) rtExit(code);
  }
}

namespace {

void waitFor(int timeoutMs) {
  Machine& mc = m();
  beginHostWait();
  std::vector<const Waitable*> sources;
  if (mc.console) sources.push_back(mc.console.get());
  for (Pollable* p : mc.pollables)
    if (const Waitable* w = p->waitSource()) sources.push_back(w);
  clock().wait(sources, hot.wakeNow ? 0 : std::max(timeoutMs, 0));
  hot.wakeNow = false;
  endHostWait();
}

}  // namespace

void beginHostWait() {
  for (Pollable* p : m().pollables) p->beforeWait();
  present();
}

void endHostWait() {
  Machine& mc = m();
  gate.entriesToTicks = 0;  // time has passed: look at once
  lineNews();
  for (Pollable* p : mc.pollables) p->afterWait();
  entryPoint();
}

Options& options() { return m().options; }
void setClock(std::unique_ptr<Clock> c) { m().clock = std::move(c); }
void setConsole(std::unique_ptr<Console> c) { m().console = std::move(c); }
void setLine(int com, std::unique_ptr<LineEndpoint> l) {
  if (com < 1 || com > 4) throw std::invalid_argument("COM port must be 1-4");
  m().lines[com - 1] = std::move(l);
}
void addSpeaker(std::unique_ptr<SpeakerSink> s) { m().speakers.push_back(std::move(s)); }
void setDrive(char letter, const std::string& dir) {
  letter = char(std::toupper(static_cast<unsigned char>(letter)));
  m().drives[letter] = dir;
}
void setProcessExit(std::function<void(int)> f) { m().processExit = std::move(f); }

Clock& clock() {
  if (!m().clock) throw std::logic_error("machine has no clock");
  return *m().clock;
}
Console* console() { return m().console.get(); }
LineEndpoint* line(int com) { return com >= 1 && com <= 4 ? m().lines[com - 1].get() : nullptr; }
const std::vector<std::unique_ptr<SpeakerSink>>& speakers() { return m().speakers; }
std::string hostDrive(char letter) {
  letter = char(std::toupper(static_cast<unsigned char>(letter)));
  auto it = m().drives.find(letter);
  return it == m().drives.end() ? std::string() : it->second;
}
uint64_t nowMs() { return m().clock ? clock().monotonicMs() - m().bootMs : 0; }

void LineStatus::reload(LineEndpoint& line) {
  seen_ = detail::lineNewsSerial.load(std::memory_order_relaxed);
  carrier_ = line.carrier();
  clearToSend_ = line.clearToSend();
}

void installService(int vector, Service service) {
  Machine& mc = m();
  std::vector<Service>& services = mc.services[vector & 0xFF];
  services.push_back(std::move(service));
  using Function = bool (*)(REGS&, SREGS&);
  const Function* plain = services.size() == 1 ? services.front().target<Function>() : nullptr;
  gate.direct[vector & 0xFF] = plain ? *plain : nullptr;
  INTVECT v{uint16_t((vector & 0xFF) * kServiceStride), kServiceSegment};
  if (getvect(vector) != v) setvect(vector, v);
}

void setServiceCode(int vector, const std::vector<uint8_t>& code) {
  size_t n = std::min<size_t>(code.size(), kServiceStride);
  std::memcpy(MK_FP(kServiceSegment, uint16_t((vector & 0xFF) * kServiceStride)), code.data(), n);
}

void mapPorts(uint16_t first, uint16_t last, PortDevice* device) {
  for (uint32_t p = first; p <= last; ++p) ports[p] = device;
}

void setIrq(int line, bool level) {
  Pic& p = hot.pic[line >= 8];
  uint8_t bit = uint8_t(1u << (line & 7));
  if (level && !(p.level & bit)) p.irr |= bit;
  if (!level) p.irr &= uint8_t(~bit);
  p.level = level ? (p.level | bit) : (p.level & uint8_t(~bit));
  noteRequests();
}
uint8_t picMask(int controller) { return hot.pic[controller & 1].imr; }

void observePortWrites(std::function<void(uint16_t, uint8_t)> observer) {
  gate.observingPorts = bool(observer);
  m().portWriteObserver = std::move(observer);
}

void atMachineExit(std::function<void()> hook) { m().machineExit.push_back(std::move(hook)); }
void atPowerOff(std::function<void()> forget) { m().powerOff.push_back(std::move(forget)); }

void powerOff() {
  if (machine) {
    auto& forget = machine->powerOff;
    for (auto it = forget.rbegin(); it != forget.rend(); ++it) (*it)();
    delete machine;
    machine = nullptr;
  }
  hot.booted = false;
  gate.interruptsEnabled = true;
  hot.inInterrupt = false;
  hot.irqPending = false;
  gate.observingPorts = false;
  hot.polledAtEntries = 0;
  gate.entriesToTicks = 0;
  gate.entries = 0;
  hot.wakeNow = false;
  gate.attention.store(false, std::memory_order_relaxed);
  hot.pic = {};
  hot.thunks = {};
  hot.thunkCount = 0;
  gate.direct = {};
  std::memset(memory, 0, sizeof memory);
  ports.fill(nullptr);
  exitRequest.store(-1, std::memory_order_relaxed);
  detail::exiting = false;
}

void addPollable(Pollable* d, bool atEveryEntry) {
  m().pollables.push_back(d);
  if (atEveryEntry) pollAtEntries(d, true);
}
void removePollable(Pollable* d) {
  pollAtEntries(d, false);
  auto& v = m().pollables;
  v.erase(std::remove(v.begin(), v.end(), d), v.end());
}
void pollAtEntries(Pollable* d, bool on) {
  auto& v = m().polled;
  auto it = std::find(v.begin(), v.end(), d);
  if (on && it == v.end()) v.push_back(d);
  if (!on && it != v.end()) v.erase(it);
  hot.polledAtEntries = int(v.size());
  noteAttention();
}

void requestExit(int code) {
  exitRequest.store(code, std::memory_order_relaxed);
  gate.attention.store(true, std::memory_order_relaxed);
}

bool detail::exitGraceOver() { return nowMs() - m().exitStartMs >= kExitGraceMs; }

void entryPoint() { entry(); }
uint32_t entryCount() { return gate.entries; }
void wakeNow() { hot.wakeNow = true; }

void idle(int maxMs) {
  // Never past the next whole second, so the door's once-a-second checks run.
  int toSecond = 1000 - int(nowMs() % 1000);
  waitFor(std::min(maxMs, toSecond));
}

void present() {
  Machine& mc = m();
  if (mc.console && mc.screenSource) mc.console->present(mc.screenSource());
}

void setScreenSource(std::function<ScreenView()> source) { m().screenSource = std::move(source); }
void conTranscriptAppend(char c) { m().conTranscript.push_back(c); }
void conTranscriptClear() { m().conTranscript.clear(); }

void boot() {
  Machine& mc = m();
  if (hot.booted) return;
  static PicPorts picPorts;
  mapPorts(0x20, 0x21, &picPorts);
  mapPorts(0xA0, 0xA1, &picPorts);
  hot.pic[0].imr = 0xB8;  // timer, keyboard, cascade, COM1/COM2 lines as a BIOS leaves them
  hot.pic[1].imr = 0xFF;
  mc.bootMs = clock().monotonicMs();
  std::tm t = clock().localTime();
  uint64_t secs = uint64_t(t.tm_hour) * 3600 + uint64_t(t.tm_min) * 60 + uint64_t(t.tm_sec);
  mc.bootTicks = uint32_t(secs * 1193182ull / 65536ull);
  hot.booted = true;
  updateTicks();
  for (void (*device)() : {bootVideo, bootKeyboard, bootMultiplex, bootDosFiles, bootSpeaker, bootUart,
                           bootFossil, bootGraphics, bootMouse})
    device();
}

}  // namespace pc

using pc::hot;
using pc::m;

int intdos(REGS* in, REGS* out) { return int86(0x21, in, out); }

uint8_t* MK_FP(uint16_t seg, uint16_t off) { return &pc::memory[pc::linear(seg, off)]; }
uint8_t peekb(uint16_t seg, uint16_t off) { return pc::memory[pc::linear(seg, off)]; }
void pokeb(uint16_t seg, uint16_t off, uint8_t value) { pc::memory[pc::linear(seg, off)] = value; }
uint16_t peek(uint16_t seg, uint16_t off) {
  return uint16_t(peekb(seg, off) | (peekb(seg, uint16_t(off + 1)) << 8));
}
void poke(uint16_t seg, uint16_t off, uint16_t value) {
  pokeb(seg, off, uint8_t(value));
  pokeb(seg, uint16_t(off + 1), uint8_t(value >> 8));
}

void pc::detail::outportbObserved(uint16_t port, uint8_t value) {
  m().portWriteObserver(port, value);
  if (PortDevice* device = ports[port]) device->out(port, value);
  entry();
}

uint16_t inport(uint16_t port) { return uint16_t(inportb(port) | (inportb(uint16_t(port + 1)) << 8)); }
void outport(uint16_t port, uint16_t value) {
  outportb(port, uint8_t(value));
  outportb(uint16_t(port + 1), uint8_t(value >> 8));
}

INTVECT getvect(int intno) {
  uint16_t base = uint16_t((intno & 0xFF) * 4);
  return INTVECT{peek(0, base), peek(0, uint16_t(base + 2))};
}

void setvect(int intno, INTVECT vector) {
  uint16_t base = uint16_t((intno & 0xFF) * 4);
  poke(0, base, vector.off);
  poke(0, uint16_t(base + 2), vector.seg);
}

void setvect(int intno, ISR handler) {
  int index = -1;
  for (int i = 0; i < hot.thunkCount; ++i)
    if (hot.thunks[i] == handler) index = i;
  if (index < 0) {
    if (hot.thunkCount == pc::kMaxThunks) pc::machineFault("more interrupt handlers than the machine has room for");
    index = hot.thunkCount++;
    hot.thunks[index] = handler;
  }
  setvect(intno, INTVECT{uint16_t(index * 4), pc::kThunkSegment});
}

void cpuHalt(uint8_t, uint8_t) {
  if (pc::gate.interruptsEnabled) pc::idle();
}

// ---- run-time: exit list, clock, delay ----

int rtAtExit(void (*routine)()) {
  m().exitList.push_back(routine);
  return 0;
}

void rtExit(int code) {
  auto& mc = m();
  if (!pc::detail::exiting) mc.exitStartMs = pc::nowMs();
  pc::detail::exiting = true;
  // Each routine runs once; an exit from inside one carries on with the rest.
  while (!mc.exitList.empty()) {
    auto routine = mc.exitList.back();
    mc.exitList.pop_back();
    routine();
  }
  for (auto& hook : mc.machineExit) hook();
  for (pc::Pollable* p : mc.pollables) p->beforeWait();
  pc::present();
  for (auto& line : mc.lines)
    if (line) line->flush();
  for (auto& s : mc.speakers) s->close();
  // A normal end leaves nothing worth reading; a failure shows what CON said.
  if (mc.console) mc.console->close(code == 0 ? std::string_view() : std::string_view(mc.conTranscript));
  mc.processExit(code);
  std::abort();  // a process exit hook must not return
}

namespace pc {
void machineFault(std::string_view reason) {
  for (char c : "\r\nrezadi: machine fault: " + std::string(reason) + "\r\n") conTranscriptAppend(c);
  rtExit(kMachineFaultExit);
}
}  // namespace pc

uint32_t rtClockMs() {
  pc::entry();
  return uint32_t(pc::nowMs());
}

void delay(unsigned ms) {
  uint64_t end = pc::nowMs() + ms;
  pc::entryPoint();
  while (pc::nowMs() < end) pc::waitFor(int(std::min<uint64_t>(end - pc::nowMs(), 1000)));
}
