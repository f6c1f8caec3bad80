// The tty console as the sysop sees it: the door on the simulated machine
// draws through the real tty console onto a pseudo-terminal, and an
// independent terminal (libvterm, as xterm) renders what the console wrote.
// After every screen the console was shown, the terminal's picture must be
// video memory's, through chat, the DOS shell and the status-line toggle;
// and when the shell starts, the terminal shows the door's message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/consoles.h"
#include "host/cp437.h"
#include "tests/support/scenario.h"

namespace {

using scenario::Door;
using scenario::Result;

// Written on the terminal after each screen the console was shown, and by
// the sysop's shell as it starts; the test's terminal takes them out.
constexpr std::string_view kCheckMarker = "\x1b]1337;rezadi;check\a";
constexpr std::string_view kShellMarker = "\x1b]1337;rezadi;shell\a";

// A screen the console was shown, sent to the test beside the terminal stream.
struct Checkpoint {
  uint8_t text[4000];
  int32_t cursorRow, cursorCol;
};

// The door's console in the child: the scripted console keeps the keys and
// the frames, the tty console draws; after each change the screen goes to
// the test and a marker follows on the terminal.
class WatchedTty : public pc::Console {
 public:
  WatchedTty(std::unique_ptr<pc::Console> script, std::unique_ptr<pc::Console> tty, int side, int terminal)
      : script_(std::move(script)), tty_(std::move(tty)), side_(side), terminal_(terminal) {}

  void present(const pc::ScreenView& view) override {
    script_->present(view);
    tty_->present(view);
    if (!view.text) return;
    Checkpoint c{};
    std::memcpy(c.text, view.text, sizeof c.text);
    c.cursorRow = view.cursorRow;
    c.cursorCol = view.cursorCol;
    if (std::memcmp(&c, &last_, sizeof c) == 0) return;
    last_ = c;
    [[maybe_unused]] ssize_t n = ::write(side_, &c, sizeof c);
    n = ::write(terminal_, kCheckMarker.data(), kCheckMarker.size());
  }
  bool readKey(uint16_t& key) override { return script_->readKey(key); }
  int runShell(const std::string& shell) override {
    script_->runShell(shell);
    std::memset(&last_, 0, sizeof last_);
    return tty_->runShell(shell);
  }
  void bell() override { tty_->bell(); }
  bool endOfInput() const override { return script_->endOfInput(); }
  int64_t nextEventMs() const override { return script_->nextEventMs(); }
  void close(std::string_view transcript) override {
    tty_->close(transcript);
    script_->close(transcript);
  }

 private:
  std::unique_ptr<pc::Console> script_, tty_;
  int side_, terminal_;
  Checkpoint last_{};
};

// PC colour to the xterm colour index the console asks for.
int xtermColour(int pc) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7] + (pc & 8);
}

int colourIndex(const VTermColor& c, bool foreground) {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&c)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
}

// The sysop's terminal: renders the pty's output and judges each checkpoint.
// It runs in a process of its own, so that the test process that forks the
// door has no second thread (a lock held at the fork would stay held).
class Terminal {
 public:
  Terminal(int master, int side) : master_(master), side_(side), vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Renders until done is readable and the terminal has gone quiet.
  void run(int done) {
    bool ending = false;
    for (;;) {
      pollfd p[2] = {{master_, POLLIN, 0}, {done, POLLIN, 0}};
      int ready = ::poll(p, ending ? 1 : 2, ending ? 200 : -1);
      if (ready == 0 && ending) return vterm_input_write(vt_, pending_.data(), pending_.size()), void();
      if (ready <= 0) continue;
      if (!ending && p[1].revents) ending = true;
      if (!(p[0].revents & POLLIN)) continue;
      char buffer[8192];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) take(std::string_view(buffer, size_t(n)));
    }
  }

  // What it saw, for the test process: the count of checkpoints, then the
  // mismatches and the shells' first screens, each as a tag, a length and text.
  std::string report() const {
    std::string out = std::to_string(checkpoints_) + "\n";
    for (const std::string& m : mismatches_) out += "M " + std::to_string(m.size()) + "\n" + m;
    for (const std::string& s : shellStartScreens_) out += "S " + std::to_string(s.size()) + "\n" + s;
    return out;
  }

 private:
  std::string row(int r) {
    std::string out;
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      uint32_t ch = cell.chars[0] ? cell.chars[0] : ' ';
      out += ch < 128 ? char(ch) : '?';
    }
    return out;
  }

  // The markers are found here, not by the terminal, so that one split
  // between two reads is still seen whole; the terminal gets the rest.
  void take(std::string_view bytes) {
    pending_ += bytes;
    for (;;) {
      size_t check = pending_.find(kCheckMarker), shell = pending_.find(kShellMarker);
      size_t at = std::min(check, shell);
      if (at == std::string::npos) break;
      vterm_input_write(vt_, pending_.data(), at);
      pending_.erase(0, at + (at == check ? kCheckMarker.size() : kShellMarker.size()));
      if (at == check) checkpoint();
      else shellStarted();
    }
    // Keep back what may be the start of a marker.
    size_t keep = std::min(pending_.size(), kCheckMarker.size() - 1);
    size_t lead = pending_.find('\x1b', pending_.size() - keep);
    size_t feed = lead == std::string::npos ? pending_.size() : lead;
    vterm_input_write(vt_, pending_.data(), feed);
    pending_.erase(0, feed);
  }

  void shellStarted() {
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += row(r) + "\n";
    shellStartScreens_.push_back(screen);
  }

  void checkpoint() {
    Checkpoint c;
    size_t got = 0;
    while (got < sizeof c) {
      ssize_t n = ::read(side_, reinterpret_cast<char*>(&c) + got, sizeof c - got);
      if (n <= 0) return;
      got += size_t(n);
    }
    ++checkpoints_;
    judge(c);
  }

  void judge(const Checkpoint& c) {
    if (mismatches_.size() >= 10) return;
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) {
        uint8_t ch = c.text[(r * 80 + col) * 2], attr = c.text[(r * 80 + col) * 2 + 1];
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, col}, &cell);
        uint32_t shown = cell.chars[0] ? cell.chars[0] : U' ';
        uint32_t wanted = host::cp437ToUnicode(ch);
        bool blank = wanted == U' ';
        int fg = colourIndex(cell.fg, true), bg = colourIndex(cell.bg, false);
        // Eight-colour terminals show a bright foreground as bold.
        if (cell.attrs.bold && fg >= 0 && fg < 8) fg += 8;
        if (shown != wanted || bg != xtermColour((attr >> 4) & 7) || (!blank && fg != xtermColour(attr & 15))) {
          mismatches_.push_back("checkpoint " + std::to_string(checkpoints_) + ": row " + std::to_string(r + 1) +
                               " column " + std::to_string(col + 1) + " shows U+" + hex(shown) + " in " +
                               std::to_string(fg) + "/" + std::to_string(bg) + ", video memory holds " +
                               hex(ch) + " in " + hex(attr) + "\n" + row(r));
          return;
        }
      }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    if (pos.row + 1 != c.cursorRow || pos.col + 1 != c.cursorCol)
      mismatches_.push_back("checkpoint " + std::to_string(checkpoints_) + ": cursor at " +
                           std::to_string(pos.row + 1) + "," + std::to_string(pos.col + 1) + ", not " +
                           std::to_string(c.cursorRow) + "," + std::to_string(c.cursorCol));
  }

  static std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02X", v);
    return b;
  }

  int master_, side_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::string pending_;  // read, not yet given to the terminal
  int checkpoints_ = 0;
  std::vector<std::string> mismatches_;
  std::vector<std::string> shellStartScreens_;  // the rows when each shell began
};

// What the terminal process reported.
struct Verdict {
  int checkpoints = 0;
  std::vector<std::string> mismatches, shellStartScreens;
};

Verdict parseVerdict(const std::string& report) {
  Verdict v;
  size_t at = report.find('\n');
  if (at == std::string::npos) return v;
  v.checkpoints = std::stoi(report.substr(0, at));
  for (++at; at < report.size();) {
    char tag = report[at];
    size_t eol = report.find('\n', at);
    size_t length = std::stoul(report.substr(at + 2, eol - at - 2));
    (tag == 'M' ? v.mismatches : v.shellStartScreens).push_back(report.substr(eol + 1, length));
    at = eol + 1 + length;
  }
  return v;
}

// The sysop's terminal type.
class TtyConsole : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(::pipe(side_), 0);
    dir_ = sim::makeTempDir();
    // The sysop's shell shows the test what the terminal held as it began.
    shell_ = dir_ + "/shell";
    std::ofstream(shell_) << "#!/bin/sh\nprintf '\\033]1337;rezadi;shell\\007'\n";
    std::filesystem::permissions(shell_, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    for (int fd : {master_, slave_, side_[0], side_[1]})
      if (fd >= 0) ::close(fd);
    std::filesystem::remove_all(dir_);
  }

  // The door on the pseudo-terminal with the keys the script gives, watched
  // by the terminal process.
  Verdict run(std::function<void(sim::Machine&)> keys, Result& r) {
    int done[2], report[2];
    if (::pipe(done) != 0 || ::pipe(report) != 0) return {};
    pid_t terminal = ::fork();
    if (terminal == 0) {
      ::close(done[1]);
      ::close(report[0]);
      Terminal t(master_, side_[0]);
      t.run(done[0]);
      std::string text = t.report();
      for (size_t at = 0; at < text.size();) {
        ssize_t n = ::write(report[1], text.data() + at, text.size() - at);
        if (n <= 0) break;
        at += size_t(n);
      }
      ::_exit(0);
    }
    ::close(done[0]);
    ::close(report[1]);

    Door door;
    std::string slave = ptsname(master_);
    int side = side_[1];
    std::string shell = shell_;
    std::string term = GetParam();
    door.setup.wrapConsole = [slave, side, shell, term](std::unique_ptr<pc::Console> script) {
      // The pseudo-terminal becomes this process's controlling terminal.
      setsid();
      int tty = ::open(slave.c_str(), O_RDWR);
      ioctl(tty, TIOCSCTTY, 0);
      setenv("TERM", term.c_str(), 1);
      setenv("SHELL", shell.c_str(), 1);
      std::unique_ptr<pc::Console> console =
          std::make_unique<WatchedTty>(std::move(script), host::makeTtyConsole(), side, tty);
      return console;
    };
    door.script = [keys](sim::Machine& m) {
      m.console->type("John Smith\r");
      keys(m);
    };
    r = scenario::run(door);

    ::close(done[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(report[0]);
    ::waitpid(terminal, nullptr, 0);
    return parseVerdict(text);
  }

  int master_ = -1, slave_ = -1, side_[2] = {-1, -1};
  std::string dir_, shell_;
};

void keysAt(sim::Machine& m, std::vector<std::pair<int, uint16_t>> keys) {
  uint64_t boot = m.clock->now();
  for (const auto& [second, key] : keys) m.console->keyAt(boot + uint64_t(second) * 1000, key);
}

TEST_P(TtyConsole, TheTerminalShowsVideoMemoryThroughChatShellAndStatusPage) {
  Result r;
  Verdict terminal = run(
      [](sim::Machine& m) {
        keysAt(m, {{3, 'x'},  // the title
                   {6, 'x'},  // office hours: the menu follows
                   {15, scenario::KEY_F10},
                   {16, 'h'},
                   {16, 'i'},
                   {17, scenario::KEY_ESC},
                   {20, scenario::KEY_HOME},
                   {22, scenario::KEY_HOME},
                   {25, scenario::KEY_ALT_D},
                   {30, scenario::KEY_HOME},
                   {32, scenario::KEY_F10},
                   {33, scenario::KEY_ESC},
                   {36, '7'},  // an invalid selection, then the menu again
                   {40, 'x'},
                   {45, '2'},  // a page, with F10 during the sweeps
                   {47, 'y'},
                   {55, scenario::KEY_F10},
                   {75, 'a'},
                   {76, scenario::KEY_ESC},
                   {80, '7'},
                   {82, 'x'},
                   {85, scenario::KEY_F9}});
      },
      r);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_NE(r.frameWith("Selection"), nullptr) << "the menu was never shown";
  EXPECT_GT(terminal.checkpoints, 20);
  for (const std::string& m : terminal.mismatches) ADD_FAILURE() << m;
  ASSERT_EQ(terminal.shellStartScreens.size(), 1u);
  EXPECT_NE(terminal.shellStartScreens[0].find("Type EXIT to return to the door....."), std::string::npos)
      << terminal.shellStartScreens[0];
}

// xterm and its kin, the Linux console (bright colours as bold), tmux and screen.
INSTANTIATE_TEST_SUITE_P(Terminals, TtyConsole, ::testing::Values("xterm-256color", "linux", "screen-256color"),
                         [](const auto& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
