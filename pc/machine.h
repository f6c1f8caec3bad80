// The machine's side that the guest never sees: the back ends that host/ (or a
// test) plugs in, the options, and the kernel services the device models use.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"
#include "pc/line_status.h"

namespace pc {

// Something the idle wait can wake for: a readable descriptor, or (for
// simulated back ends) a moment on the machine clock.
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual int waitFd() const { return -1; }
  // False: wake only for a hang-up of the descriptor, not for its input.
  virtual bool wantsRead() const { return true; }
  // Output is waiting for the descriptor to take it: wake when it is writable.
  virtual bool wantsWrite() const { return false; }
  // Machine-clock millisecond of the next scripted event, -1 for none.
  virtual int64_t nextEventMs() const { return -1; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t monotonicMs() = 0;  // only differences are used
  virtual std::tm localTime() = 0;     // the wall clock, local time
  // Blocks until a source is ready or timeoutMs has passed (timeoutMs >= 0).
  // A simulated clock moves forward instead, to the earliest of the timeout
  // and the sources' next events.
  virtual void wait(const std::vector<const Waitable*>& sources, int timeoutMs) = 0;
};

// What a console shows: 80 x 25 text or the 640 x 350 graphics frame.
struct ScreenView {
  bool graphics = false;
  const uint8_t* text = nullptr;  // 4000 bytes: character, attribute
  int cursorRow = 1, cursorCol = 1;  // 1-based
  bool cursorVisible = true;
  int cursorStart = 6, cursorEnd = 7;  // scan lines of the cursor shape
  bool blink = true;                 // attribute bit 7 blinks (else bright bg)
  const uint8_t* pixels = nullptr;   // 640 * 350 colour indexes 0-15
  const uint8_t (*palette)[3] = nullptr;  // 16 RGB entries for graphics mode
};

struct MouseEvent {
  int x = 0, y = 0;  // pixels of the 640 x 350 frame
  unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

class Console : public Waitable {
 public:
  // Called at the machine's presentation points with the whole screen; the
  // console works out what changed.
  virtual void present(const ScreenView& view) = 0;
  // One BIOS key word (scan code << 8 | ASCII), without blocking.
  virtual bool readKey(uint16_t& key) = 0;
  virtual bool readMouse(MouseEvent&) { return false; }
  // Runs the shell on the console and waits for it: its exit code, or -1 when
  // this console cannot host one.
  virtual int runShell(const std::string& /*shell*/) { return -1; }
  virtual void bell() {}
  // True once no key will ever come again (a scripted keyboard that ran dry,
  // a closed terminal), so line input can give up instead of waiting.
  virtual bool endOfInput() const { return false; }
  // The program ends; after a failure (exit code not 0) conTranscript is what
  // CON printed since the text mode was last set, to show once the screen is
  // given back (empty after a normal end).
  virtual void close(std::string_view /*conTranscript*/) {}
};

// The line side of one COM port.
class LineEndpoint : public Waitable {
 public:
  virtual size_t read(uint8_t* buffer, size_t max) = 0;  // never blocks
  virtual void write(const uint8_t* data, size_t length) = 0;  // buffered
  virtual void flush() = 0;
  virtual bool carrier() = 0;
  virtual bool clearToSend() { return true; }
  virtual void setSpeed(long /*bps*/) {}
  virtual void setFormat(int /*dataBits*/, char /*parity N E O M S*/, int /*stopBits*/) {}
  virtual void setModemControl(bool /*dtr*/, bool /*rts*/) {}
  // The device's buffer is full, so the line is not read for now: a peer
  // that hung up is still noticed (carrier drops), its unread bytes or not.
  virtual void noticeHangUp() {}
};

// A line watched for its hang-up only, while its input has to wait.
class HangUpWatch : public Waitable {
 public:
  explicit HangUpWatch(const LineEndpoint& line) : line_(line) {}
  int waitFd() const override { return line_.waitFd(); }
  bool wantsRead() const override { return false; }

 private:
  const LineEndpoint& line_;
};

class SpeakerSink {
 public:
  virtual ~SpeakerSink() = default;
  // The speaker changed tone at machine millisecond ms; hz 0 is silence.
  virtual void tone(uint64_t ms, unsigned hz) = 0;
  virtual void close() {}
};

enum class Adapter { vga, cga, mono };
enum class Multitasker { none, desqview, windows, os2_20, os2_21 };

struct Options {
  bool fossil = true;
  bool share = true;
  Adapter adapter = Adapter::vga;
  Multitasker multitasker = Multitasker::none;
  std::string snapshotPath;
};

// ---- Set-up, before boot() ----
Options& options();
void setClock(std::unique_ptr<Clock> clock);
void setConsole(std::unique_ptr<Console> console);
void setLine(int com, std::unique_ptr<LineEndpoint> line);  // com 1-4
void addSpeaker(std::unique_ptr<SpeakerSink> sink);
void setDrive(char letter, const std::string& hostDirectory);
// What really ends the process after rtExit has run the exit list; tests may
// replace it. Default: std::exit.
void setProcessExit(std::function<void(int)> exitProcess);
// What the machine does itself when the program ends, after the guest's exit
// routines and before the back ends close (DOS closing every open file).
void atMachineExit(std::function<void()> hook);
// Power on: memory, BIOS data area, vectors, devices. Once; again only
// after powerOff().
void boot();
// Powers the machine off, for tests: the back ends, services and memory go,
// and every device model forgets its state, so that the next set-up and
// boot() start a new machine, whatever ran before.
void powerOff();
// What a device model forgets at powerOff(), registered when it boots.
void atPowerOff(std::function<void()> forget);

// ---- Kernel services for the device models ----
Clock& clock();
Console* console();
LineEndpoint* line(int com);
const std::vector<std::unique_ptr<SpeakerSink>>& speakers();
std::string hostDrive(char letter);  // "" when the drive is not mapped
uint64_t nowMs();  // machine milliseconds since boot

// Software interrupt services. Several handlers may share a vector; each
// returns true when it handled the call (tested in order of installation).
// A vector served by one plain function is called through a table directly.
using Service = std::function<bool(REGS& regs, SREGS& sregs)>;
void installService(int vector, Service service);
// The bytes of the resident code that the vector points at (a guest can read
// them: the FOSSIL signature sits at offset 6).
void setServiceCode(int vector, const std::vector<uint8_t>& code);

// I/O port devices (pc/port_device.h).
void mapPorts(uint16_t first, uint16_t last, PortDevice* device);
// Sees every port write, before the device does (tests record them).
void observePortWrites(std::function<void(uint16_t port, uint8_t value)> observer);

// 8259 pair: devices raise and lower request lines 0-15. Edge-triggered: a
// device that wants another interrupt lowers its line and raises it again.
void setIrq(int line, bool level);
uint8_t picMask(int controller);  // 0 master, 1 slave

// Devices that move data between the model and the host at entry points and
// around idle waits.
class Pollable {
 public:
  virtual ~Pollable() = default;
  // At entry points, while the device is polled there: cheap, no system call.
  virtual void poll() = 0;
  virtual void beforeWait() {}               // flush host output
  virtual void afterWait() {}                // take host input
  virtual const Waitable* waitSource() { return nullptr; }
};
// atEveryEntry false: only around waits, until pollAtEntries(device, true).
// An entry point with no device to poll and nothing else due costs a few
// instructions.
void addPollable(Pollable* device, bool atEveryEntry = true);
void removePollable(Pollable* device);
void pollAtEntries(Pollable* device, bool on);

// The machine's entry point: delivers pending hardware interrupts and keeps
// the tick counter. Port access, delay, idle, keyboard and clock reads call it.
void entryPoint();
// Entry points so far (wrapping): a device tells a guest spinning on it
// alone from one that does other work between its calls.
uint32_t entryCount();
// Input arrived while the devices got ready to wait (beforeWait): the wait
// returns at once instead of blocking.
void wakeNow();
// Idle wait: flushes output, shows the screen, then blocks until something
// arrives or at most maxMs (and never past the next whole second).
void idle(int maxMs = 1000);
// A fault of the machine itself that the guest cannot go on from (more
// interrupt handlers than it has room for): the program ends through the
// run-time's exit path, its exit routines run, with kMachineFaultExit and the
// reason as CON's last words, shown once the console is given back.
constexpr int kMachineFaultExit = 3;
[[noreturn]] void machineFault(std::string_view reason);
// Asks the machine to end the program with rtExit(code) at its next entry
// point on the main line. Safe to call from a signal handler.
void requestExit(int code);
// Around a time the machine stands still while the host waits (the idle
// wait, the sysop's shell): output goes out and the screen is shown before,
// the devices take what the host received after.
void beginHostWait();
void endHostWait();
// Shows the screen now if it changed (the console diffs).
void present();
// Registered by the video BIOS: describes the current screen.
void setScreenSource(std::function<ScreenView()> source);
// Adds text to the CON transcript (cleared when the local screen is cleared).
void conTranscriptAppend(char c);
void conTranscriptClear();

}  // namespace pc
