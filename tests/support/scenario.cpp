/*
 * Runs the door in a forked child on a simulated machine and gathers in the parent what the run
 * left behind. The child boots, lays out the drive, runs the script and enters doorMain; a process
 * exit hook then packs the machine's record into bytes and sends them down a pipe. The parent
 * reads until the pipe closes or the wall deadline passes, reaps the child, unpacks the bytes into
 * a Result and renders what the caller received. The two directions share one field order, so
 * report and parse must change together. The remaining functions address cells by 1-based row and
 * column and compare screens, naming the first cell that differs.
 */
#include "tests/support/scenario.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/door_main.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace scenario {
namespace {

constexpr int kWallTimeoutMs = 60'000;  // a door that never ends is a failure, not a hang

// ---- the report the child writes to the parent ----

class Writer {
 public:
  // Raw host byte order is enough, because the reader is the same program on the other side of a
  // fork.
  void u64(uint64_t v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  // The length goes first, so the contents may hold zero bytes, as video memory and frame text do.
  void str(std::string_view s) {
    u64(s.size());
    out_.append(s);
  }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

// Takes values off the front of a view, so the bytes given to it must outlive it. A report that
// stops early throws, which run turns into a failure text.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  uint64_t u64() {
    uint64_t v = 0;
    if (in_.size() < sizeof v) throw std::runtime_error("short report");
    std::memcpy(&v, in_.data(), sizeof v);
    in_.remove_prefix(sizeof v);
    return v;
  }
  std::string str() {
    size_t n = size_t(u64());
    if (in_.size() < n) throw std::runtime_error("short report");
    std::string s(in_.substr(0, n));
    in_.remove_prefix(n);
    return s;
  }

 private:
  std::string_view in_;
};

// Fields have no tags: parse recognises them by position alone, and each list is preceded by its
// count. The exit code widens to 64 bits here and narrows again in parse, so -1 comes back as -1.
std::string report(const sim::Machine& m, uint64_t bootMs, int code) {
  Writer w;
  w.u64(uint64_t(code));
  w.u64(bootMs);
  w.u64(m.clock->now());
  w.u64(m.console->frames.size());
  for (const Frame& f : m.console->frames) {
    w.u64(f.ms);
    w.u64(uint64_t(f.cursorRow));
    w.u64(uint64_t(f.cursorCol));
    w.u64(f.graphics);
    w.str(f.text);
  }
  // 4000 bytes are 80 x 25 cells of a character and an attribute each.
  w.str(std::string_view(reinterpret_cast<const char*>(MK_FP(0xB800, 0)), 4000));
  w.str(m.console->closedTranscript);
  w.u64(m.speaker->tones.size());
  for (const auto& t : m.speaker->tones) {
    w.u64(t.ms);
    w.u64(t.hz);
  }
  // Without a first line an empty string is still written, to keep the later fields in place.
  w.str(m.line[0] ? m.line[0]->received : std::string());
  w.u64(m.console->shells.size());
  for (const std::string& s : m.console->shells) w.str(s);
  return w.bytes();
}

// A pipe may take only part of a large report, so the loop goes on from what was accepted. On an
// error it gives up, and the parent sees a short or empty report.
void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char above 127 can be.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// relative below root, each component matched as DOS matches it.
void writeFile(const std::filesystem::path& root, const std::filesystem::path& relative, std::string_view contents) {
  // Walks down one component at a time. With "door" already on the drive, "DOOR/REZADI.CFG" ends
  // up as door/REZADI.CFG; a component that matches nothing keeps its given spelling and is
  // created below.
  std::filesystem::path at = root;
  for (const auto& part : relative) {
    std::filesystem::path next = at / part;
    // Takes the error when the parent directory does not exist yet; the listing is then empty
    // instead of throwing.
    std::error_code absent;
    if (!std::filesystem::exists(next))
      for (const auto& entry : std::filesystem::directory_iterator(at, absent))
        if (upper(entry.path().filename().string()) == upper(part.string())) next = entry.path();
    at = next;
  }
  std::filesystem::create_directories(at.parent_path());
  std::ofstream(at, std::ios::binary) << contents;
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Up from tests/support/scenario.cpp to the directory that holds tests, so the tree is found
// whatever the working directory is.
const std::filesystem::path kExampleTree =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "bbs";

[[noreturn]] void runChild(const Door& door, int fd) {
  // Options must be in place before bootMachine.
  pc::options() = door.options;
  sim::Machine m = sim::bootMachine(door.setup);
  uint64_t bootMs = m.clock->now();
  // Written before door.files, so an entry there for DOOR/REZADI.CFG replaces this one.
  writeFile(m.cDrive, "DOOR/REZADI.CFG", door.configText.empty() ? door.config.text() : door.configText);
  for (const auto& [path, contents] : door.files) writeFile(m.cDrive, path, contents);
  dosChdir("C:\\DOOR");
  if (door.script) door.script(m);

  // The hook must be set before doorMain, since it is the one place that sends the report. It ends
  // with _exit, which skips the exit handlers and unflushed stdio buffers the child inherited from
  // the test program.
  pc::setProcessExit([m, bootMs, fd](int code) {
    writeAll(fd, report(m, bootMs, code));
    ::close(fd);
    std::filesystem::remove_all(m.cDrive);
    ::_exit(code);
  });
  std::vector<std::string> args = {"REZADI.EXE"};
  args.insert(args.end(), door.args.begin(), door.args.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here on. The closing null
  // is not counted in argc, as in C's main.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  doorMain(int(args.size()), argv.data());
}

void parse(const std::string& bytes, Result& r) {
  Reader in(bytes);
  r.exitCode = int(in.u64());
  r.bootMs = in.u64();
  r.endMs = in.u64();
  // The count is read once, in the loop's initialiser; the fields of each entry follow it
  // directly.
  for (uint64_t n = in.u64(); n > 0; --n) {
    Frame f{};
    f.ms = in.u64();
    f.cursorRow = int(in.u64());
    f.cursorCol = int(in.u64());
    f.graphics = in.u64() != 0;
    f.text = in.str();
    r.frames.push_back(std::move(f));
  }
  r.video = in.str();
  r.transcript = in.str();
  for (uint64_t n = in.u64(); n > 0; --n) {
    uint64_t ms = in.u64();
    r.tones.push_back({ms, unsigned(in.u64())});
  }
  r.callerBytes = in.str();
  for (uint64_t n = in.u64(); n > 0; --n) r.shells.push_back(in.str());
}

// The caller runs an ANSI-BBS terminal, which libvterm (an xterm) is not in
// three ways: bytes 128-255 are code page 437 glyphs, not C1 controls, so each
// travels as a code point of its own; a form feed clears the screen; and
// clearing the screen homes the cursor.
constexpr uint32_t kGlyphBase = 0x100;

std::string toTerminalStream(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\f') {
      out += "\x1b[2J\x1b[H";
    } else if (bytes.substr(i, 4) == "\x1b[2J") {
      // The sequence's own bytes are replaced together with the added homing; i skips three here
      // and the loop's step skips the fourth.
      out += "\x1b[2J\x1b[H";
      i += 3;
    } else if (b < 0x80) {
      out.push_back(char(b));
    } else {
      // Byte B0h becomes U+01B0, sent as C6h B0h; render subtracts kGlyphBase to get B0h back.
      uint32_t cp = kGlyphBase + b;  // U+0180-U+01FF, two UTF-8 bytes
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// ANSI colour index to PC colour number.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

Door::Door() {
  // If the example tree is absent the loop has nothing to visit, and files holds just the two
  // entries set below.
  std::error_code absent;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kExampleTree / "TRIBBS", absent))
    if (entry.is_regular_file())
      files["TRIBBS/" + std::filesystem::relative(entry.path(), kExampleTree / "TRIBBS").string()] = slurp(entry.path());
  files["DOOR/REZADI.HRS"] = "07:00\r\n23:00\r\n";
  files["DOOR/REZADI.DAT"] = "John Smith\r\n";
}

std::string Config::text() const {
  // An empty setting still gives its CR LF, so the settings after it keep their line numbers.
  std::string s;
  for (const std::string* line :
       {&bbsType, &dropDir, &bbsName, &sysopName, &lockedBaud, &portLine, &displayMode, &mainDir, &nodeDir})
    s += *line + "\r\n";
  return s;
}

std::string Caller::tribbsSys() const {
  std::vector<std::string> lines = {"1",
                                    name,
                                    "PASSWORD",
                                    std::to_string(securityLevel),
                                    "N",
                                    ansi ? "Y" : "N",
                                    std::to_string(timeLimit),
                                    "217-555-1234",
                                    "SPRINGFIELD, IL",
                                    "12/21/26",
                                    std::to_string(node),
                                    std::to_string(comPort),
                                    std::to_string(baudRate),
                                    std::to_string(baudRate),
                                    "N",
                                    "N",
                                    "THE TEST BOARD",
                                    "SAM SYSOP",
                                    alias};
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

void CallerScreen::render(std::string_view bytes) {
  // Each call starts a new terminal, so bytes must be the whole stream from the beginning, not an
  // addition to an earlier call.
  VTerm* vt = vterm_new(25, 80);
  // Needed before any input, as toTerminalStream sends the high bytes as two-byte UTF-8.
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  std::string stream = toTerminalStream(bytes);
  vterm_input_write(vt, stream.data(), stream.size());
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      Cell& out = cells_[size_t(r * 80 + c)];
      uint32_t cp = cell.chars[0];
      // An untouched cell has code point 0 and counts as a space. U+0180 to U+01FF go back to
      // bytes 128-255; others stay as they are.
      out.ch = cp == 0 ? ' ' : (cp >= kGlyphBase + 0x80 && cp < kGlyphBase + 0x100) ? cp - kGlyphBase : cp;
      // Grey on black stands for a colour that is not indexed.
      uint8_t fg = 7, bg = 0;
      if (VTERM_COLOR_IS_INDEXED(&cell.fg)) fg = uint8_t(kPcColour[cell.fg.indexed.idx & 7] | (cell.fg.indexed.idx & 8));
      if (VTERM_COLOR_IS_INDEXED(&cell.bg)) bg = kPcColour[cell.bg.indexed.idx & 7];
      // Bold red on blue: ANSI red 1 becomes 4, bold adds 8, ANSI blue 4 becomes 1 in the high
      // half, giving 1Ch. The background is cut to three bits above because bit 7 means blink.
      out.attr = uint8_t(fg | (cell.attrs.bold ? 8 : 0) | (bg << 4) | (cell.attrs.blink ? 0x80 : 0));
    }
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  // libvterm counts from 0, the tests from 1.
  cursorRow = pos.row + 1;
  cursorCol = pos.col + 1;
  vterm_free(vt);
}

// Row 1, column 1 is cell 0 and row 25, column 80 is cell 1999; the arguments must stay in that
// range.
uint32_t CallerScreen::ch(int row, int column) const { return cells_[size_t((row - 1) * 80 + column - 1)].ch; }
uint8_t CallerScreen::attr(int row, int column) const { return cells_[size_t((row - 1) * 80 + column - 1)].attr; }
std::string CallerScreen::row(int r) const {
  std::string s;
  for (int c = 1; c <= 80; ++c) {
    uint32_t cp = ch(r, c);
    s.push_back(cp < 256 ? char(cp) : '?');
  }
  return s;
}

const Frame* Result::frameWith(std::string_view needle) const {
  // Searches from the newest frame back, row by row, so a needle that wraps onto a second row is
  // not found. The pointer is into frames and lasts as long as that vector is unchanged; null
  // means no match.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    for (int r = 1; r <= 25; ++r)
      if (it->row(r).find(needle) != std::string::npos) return &*it;
  return nullptr;
}

const Frame* Result::frameBefore(uint64_t ms) const {
  // Stays null when no frame is earlier than ms; a frame at exactly ms does not count.
  const Frame* found = nullptr;
  for (const Frame& f : frames)
    if (f.ms - bootMs < ms) found = &f;
  return found;
}

// For a blank, 1Fh and 17h both reduce to 10h, so a difference in foreground, brightness or blink
// does not matter.
uint8_t looks(uint32_t ch, uint8_t attr) { return ch == ' ' ? attr & 0x70 : attr; }

::testing::AssertionResult callerShows(const CallerScreen& caller, const Frame& local, int lastRow) {
  for (int r = 1; r <= lastRow; ++r)
    for (int c = 1; c <= 80; ++c) {
      uint8_t ch = frameChar(local, r, c);
      uint8_t want = looks(ch, frameAttr(local, r, c));
      if (caller.ch(r, c) != ch || looks(caller.ch(r, c), caller.attr(r, c)) != want)
        return ::testing::AssertionFailure()
               << "row " << r << " column " << c << ": the caller has " << caller.ch(r, c) << " in "
               << int(caller.attr(r, c)) << ", the local screen " << int(ch) << " in " << int(frameAttr(local, r, c));
    }
  return ::testing::AssertionSuccess();
}

CallerScreen callerBefore(const Result& r, std::string_view marker) {
  CallerScreen s;
  // When the marker is missing, find gives npos and the whole stream is rendered.
  s.render(std::string_view(r.callerBytes).substr(0, r.callerBytes.find(marker)));
  return s;
}

CallerScreen callerAtEnd(const Result& r) {
  CallerScreen s;
  // Cuts at the last clear in the stream; with none, everything is rendered.
  s.render(std::string_view(r.callerBytes).substr(0, r.callerBytes.rfind("\x1b[2J")));
  return s;
}

uint8_t frameChar(const Frame& frame, int row, int column) {
  // Cells are pairs of character and attribute: row 2, column 3 has its character at byte 164 and
  // its attribute at 165.
  return uint8_t(frame.text[size_t(((row - 1) * 80 + (column - 1)) * 2)]);
}
uint8_t frameAttr(const Frame& frame, int row, int column) {
  return uint8_t(frame.text[size_t(((row - 1) * 80 + (column - 1)) * 2 + 1)]);
}

std::string frameCells(const Frame& frame, int row, int column, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) s.push_back(char(frameChar(frame, row, c)));
  return s;
}

::testing::AssertionResult screenShows(const Frame& frame, const std::vector<Text>& texts) {
  // Builds the expected rows 1-23 as two planes, then compares cell by cell. Texts must lie within
  // those rows; one that runs past column 80 continues on the next row.
  std::string chars(80 * 23, ' ');
  std::string attrs(80 * 23, char(7));
  for (const Text& t : texts)
    for (size_t i = 0; i < t.text.size(); ++i) {
      size_t at = size_t((t.row - 1) * 80 + t.column - 1) + i;
      chars[at] = t.text[i];
      attrs[at] = char(t.attr);
    }
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 80; ++c) {
      size_t at = size_t((r - 1) * 80 + c - 1);
      if (char(frameChar(frame, r, c)) != chars[at] || frameAttr(frame, r, c) != uint8_t(attrs[at]))
        return ::testing::AssertionFailure()
               << "row " << r << " column " << c << ": " << int(frameChar(frame, r, c)) << " in "
               << int(frameAttr(frame, r, c)) << ", expected " << int(uint8_t(chars[at])) << " in "
               << int(uint8_t(attrs[at])) << "; the row is \"" << frame.row(r) << '"';
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameAsSaved(const Frame& saved, const Frame& now) {
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= (r == 23 ? 78 : 80); ++c)
      if (frameChar(saved, r, c) != frameChar(now, r, c) || frameAttr(saved, r, c) != frameAttr(now, r, c))
        return ::testing::AssertionFailure()
               << "row " << r << " column " << c << ": saved " << int(frameChar(saved, r, c)) << " in "
               << int(frameAttr(saved, r, c)) << ", now " << int(frameChar(now, r, c)) << " in "
               << int(frameAttr(now, r, c));
  // Compared after the cells, so a differing cell is the one reported when both differ.
  if (saved.cursorRow != now.cursorRow || saved.cursorCol != now.cursorCol)
    return ::testing::AssertionFailure() << "cursor at " << now.cursorRow << "," << now.cursorCol << ", saved at "
                                         << saved.cursorRow << "," << saved.cursorCol;
  return ::testing::AssertionSuccess();
}

Result run(const Door& door) {
  Result r;
  int fds[2];
  if (::pipe(fds) != 0) {
    r.failure = "pipe failed";
    return r;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    r.failure = "fork failed";
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // Does not return, so the code below runs in the parent alone.
    runChild(door, fds[1]);
  }
  ::close(fds[1]);

  std::string bytes;
  // One deadline for the whole run: output arriving in pieces does not extend it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWallTimeoutMs);
  bool timedOut = false;
  for (;;) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count());
    pollfd p{fds[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) == 0) {
      timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    char buffer[65536];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the child's write end has closed, through the hook or by the child's death. This
    // relies on the parent having closed its own copy of that end above.
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fds[0]);
  // Waiting comes after the reading: a child blocked on a full pipe would never exit. A killed
  // child is reaped here too.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  // Tested first, because the SIGKILL sent at the deadline would otherwise be reported as a crash.
  if (timedOut) {
    r.failure = "the door did not end within 60 s of wall time";
  } else if (WIFSIGNALED(status)) {
    r.failure = std::string("the door crashed: ") + strsignal(WTERMSIG(status));
  } else if (bytes.empty()) {
    r.failure = "the door ended without the machine's exit (status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else {
    try {
      parse(bytes, r);
    } catch (const std::exception& e) {
      // Fields parsed before the report broke off keep their values in r.
      r.failure = e.what();
    }
  }
  // Done after a failure as well; with no caller bytes it gives a blank screen.
  r.caller.render(r.callerBytes);
  return r;
}

}  // namespace scenario
