// rezadi: the paging door on the machine of pc/, with Linux back ends.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/door_main.h"
#include "host/host.h"
#include "host/signals.h"
#include "host/snapshot.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "tools/rip_render.h"

namespace {

// Turns the command line into Settings and pc::options(), makes the host back ends, plugs them
// into the machine and hands control to doorMain. Leading words that start with -- are machine
// options; the rest is kept for the door. Parsing and set-up share one try block, so a bad option
// or a back end that throws a std::exception ends with one message and exit code 2 before
// pc::boot() runs. A RIP render leaves this path early, because renderRipFile boots the machine
// itself and does not return.
constexpr const char* kUsage =
    "usage: rezadi [MACHINE OPTION]... [CONFIG [LOCAL]]\n"
    "       rezadi --attach=PATH\n"
    "       rezadi --rip-render=FILE.RIP --snapshot=OUT.png\n"
    "\n"
    "  --com1=EP ... --com4=EP   caller's line: stdio, fd:N, tcp:HOST:PORT,\n"
    "                            listen:HOST:PORT, serial:DEVICE, none\n"
    "                            (add ,telnet or ,raw; ,irq=N for a card on\n"
    "                            request line N); default stdio\n"
    "  --console=C               sysop console: tty, unix:PATH, window, none\n"
    "  --speaker=SINK            log:FILE, wav:FILE, audio, vt, bell,\n"
    "                            exec:COMMAND, none (repeatable); default bell\n"
    "  --drive=X:DIR             map a DOS drive to a directory (C: is /)\n"
    "  --fossil=yes|no           FOSSIL driver resident (yes)\n"
    "  --share=yes|no            SHARE loaded (yes)\n"
    "  --adapter=vga|cga|mono    display adapter (vga)\n"
    "  --multitasker=none|desqview|windows|os2-20|os2-21\n"
    "  --snapshot=FILE.png       write the screen there on SIGUSR1\n"
    "  --help, --version\n";

// Keeps the choices that main acts on later; drives, adapter, multitasker and the like go straight
// into pc as they are parsed. The arrays count from 0, so --com1 fills com[0] and irq[0].
struct Settings {
  std::string com[4] = {"stdio", "stdio", "stdio", "stdio"};
  int irq[4] = {0, 0, 0, 0};  // request line jumpered on the card, 0 the standard one
  // Empty means not given; main then chooses a default.
  std::string console;
  std::vector<std::string> speakers;
  std::vector<std::string> doorArgs;
  std::string ripRender;  // a RIPscrip file to draw instead of running the door
};

// Accepts the exact lower-case words only: YES throws, and main turns that into exit code 2.
bool yesNo(std::string_view option, const std::string& value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw host::UsageError(std::string(option) + " takes yes or no, not '" + value + "'");
}

// Splits at the first '=', so the value may hold more of them: --com1=stdio,irq=5 gives the name
// --com1 and the value stdio,irq=5. A second --console replaces the first, while each --speaker
// adds one.
void parseMachineOption(const std::string& arg, Settings& s) {
  auto eq = arg.find('=');
  if (eq == std::string::npos) throw host::UsageError("unknown option: " + arg);
  std::string name = arg.substr(0, eq);
  std::string value = arg.substr(eq + 1);
  if (value.empty()) throw host::UsageError("empty value for " + name);
  pc::Options& o = pc::options();
  // The length is tested first, so name[5] exists when it is read; --com3 gives port 2.
  if (name.size() == 6 && name.compare(0, 5, "--com") == 0 && name[5] >= '1' && name[5] <= '4') {
    int port = name[5] - '1';
    // ",irq=N" moves the card to the request line a configuration's line 6 names.
    if (auto at = value.find(",irq="); at != std::string::npos) {
      std::string line = value.substr(at + 5);
      // The suffix was copied out above and is now cut off, so the back end gets the bare
      // endpoint: fd:5,irq=7 becomes fd:5. Everything after ,irq= counts as the number, so ,raw or
      // ,telnet must stand before it.
      value.erase(at);
      // Length and digits are checked before stoi, which would throw its own exceptions on other
      // text. 7 and 07 both pass as 7; 0 and 16 are refused.
      if (line.empty() || line.size() > 2 || line.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(line) < 1 || std::stoi(line) > 15)
        throw host::UsageError(name + ": irq must be 1-15, not '" + line + "'");
      s.irq[port] = std::stoi(line);
    }
    s.com[port] = value;
  } else if (name == "--console") {
    s.console = value;
  } else if (name == "--speaker") {
    s.speakers.push_back(value);
  } else if (name == "--drive") {
    // X: alone is too short and is refused; the cast keeps isalpha defined for bytes above 127.
    if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0])))
      throw host::UsageError("--drive takes X:DIR, not '" + value + "'");
    pc::setDrive(value[0], value.substr(2));
  } else if (name == "--fossil") {
    o.fossil = yesNo(name, value);
  } else if (name == "--share") {
    o.share = yesNo(name, value);
  } else if (name == "--adapter") {
    if (value == "vga") o.adapter = pc::Adapter::vga;
    else if (value == "cga") o.adapter = pc::Adapter::cga;
    else if (value == "mono") o.adapter = pc::Adapter::mono;
    else throw host::UsageError("unknown adapter: " + value);
  } else if (name == "--multitasker") {
    if (value == "none") o.multitasker = pc::Multitasker::none;
    else if (value == "desqview") o.multitasker = pc::Multitasker::desqview;
    else if (value == "windows") o.multitasker = pc::Multitasker::windows;
    else if (value == "os2-20") o.multitasker = pc::Multitasker::os2_20;
    else if (value == "os2-21") o.multitasker = pc::Multitasker::os2_21;
    else throw host::UsageError("unknown multitasker: " + value);
  } else if (name == "--snapshot") {
    o.snapshotPath = value;
  } else if (name == "--rip-render") {
    s.ripRender = value;
  } else {
    throw host::UsageError("unknown option: " + name);
  }
}

// Looks at the door's second argument in any case, so local counts too. It upper-cases a copy, and
// the door still gets the word as typed.
bool isLocal(const Settings& s) {
  if (s.doorArgs.size() < 2) return false;
  std::string a = s.doorArgs[1];
  for (char& c : a) c = char(std::toupper(static_cast<unsigned char>(c)));
  return a == "LOCAL";
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  try {
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
      std::string arg = argv[i];
      if (arg == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (arg == "--version") {
        std::puts("rezadi 2.0");
        return 0;
      }
      if (arg.rfind("--attach=", 0) == 0) return host::attachConsole(arg.substr(9));
      // A bare -- ends the options, so a configuration path that starts with -- can follow it.
      if (arg == "--") {
        ++i;
        break;
      }
      parseMachineOption(arg, s);
    }
    // The rest is the door's, even when empty: the door answers a missing
    // configuration path itself.
    for (; i < argc; ++i) s.doorArgs.push_back(argv[i]);
    // Tested after all options are read, so --snapshot may stand before or after --rip-render.
    if (!s.ripRender.empty()) {
      if (!s.doorArgs.empty()) throw host::UsageError("--rip-render takes no configuration file");
      renderRipFile(s.ripRender, pc::options().snapshotPath);
    }

    // The default depends on the door's arguments, so it has to wait until they are collected.
    if (s.console.empty())
      s.console = isLocal(s) && host::controllingTerminalAvailable() ? "tty" : "none";
    if (s.speakers.empty()) s.speakers.push_back("bell");

    // Must come before makeLines, which is handed pc::clock().
    pc::setClock(host::makeRealClock());
    auto lines = host::makeLines({s.com[0], s.com[1], s.com[2], s.com[3]}, pc::clock());
    // The machine numbers its ports from 1 and the vector from 0; each line is moved out, leaving
    // its vector entry spent.
    for (int com = 1; com <= 4; ++com) pc::setLine(com, std::move(lines[com - 1]));
    // A word for which makeSpeaker returns null simply adds no speaker.
    for (const std::string& word : s.speakers)
      if (auto sink = host::makeSpeaker(word)) pc::addSpeaker(std::move(sink));
    std::unique_ptr<pc::Console> console = host::makeConsole(s.console);
    // The snapshot wrapper takes over the console made above, which goes on working inside it.
    if (!pc::options().snapshotPath.empty())
      console = host::withSnapshots(std::move(console), pc::options().snapshotPath);
    pc::setConsole(std::move(console));
  } catch (const host::UsageError& e) {
    std::fprintf(stderr, "rezadi: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rezadi: %s\n", e.what());
    return 2;
  }

  host::installSignalHandlers();
  host::copyConToStandardError();
  pc::boot();
  // Ports without an irq option still hold 0 and are left alone.
  for (int com = 1; com <= 4; ++com)
    if (s.irq[com - 1]) pc::setUartIrq(com, s.irq[com - 1]);
  // The door sees the program name and the configuration path as on DOS.
  std::vector<char*> doorArgv;
  doorArgv.push_back(argv[0]);
  // These pointers lead into the strings of s.doorArgs, so that vector must not change while the
  // door runs.
  for (std::string& a : s.doorArgs) doorArgv.push_back(a.data());
  // The closing null is not counted: with one door argument the vector has three entries and
  // doorMain gets 2.
  doorArgv.push_back(nullptr);
  doorMain(int(doorArgv.size() - 1), doorArgv.data());
}
