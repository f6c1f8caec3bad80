// --console=tty: the sysop's controlling terminal through ncurses. Input is
// read raw from the terminal and decoded here, so the descriptor the machine
// waits on tells the truth.
#define _XOPEN_SOURCE_EXTENDED 1
#include <errno.h>
#include <fcntl.h>
#include <ncursesw/curses.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/consoles.h"
#include "host/cp437.h"
#include "host/host.h"
#include "host/key_decoder.h"

namespace host {
namespace {

// PC colour number to curses colour.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TtyConsole : public pc::Console {
 public:
  TtyConsole() {
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw UsageError(std::string("cannot open the terminal: ") + std::strerror(errno));
    in_ = fdopen(dup(fd_), "r");
    out_ = fdopen(dup(fd_), "w");
    // ncurses needs a UTF-8 locale for the glyphs; C.UTF-8 keeps the door's
    // own byte-wise toupper/isalpha to plain ASCII, whatever the sysop's
    // locale would make of code page 437 bytes.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
    screen_ = newterm(nullptr, out_, in_);
    if (!screen_) throw UsageError("this terminal cannot be driven (TERM?)");
    set_term(screen_);
    raw();
    noecho();
    nonl();
    start_color();
    // One pair for every foreground and background of the PC (16 x 8) where
    // the terminal has the colours and the pairs; else 8 x 8 pairs with the
    // bright foregrounds as bold (the Linux console has 64 pairs).
    brightColors_ = COLORS >= 16 && COLOR_PAIRS > 16 * 8;
    const int foregrounds = brightColors_ ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < foregrounds; ++fg) {
        short color = fg >= 8 ? short(kCursesColor[fg & 7] + 8) : kCursesColor[fg];
        if (short pair = pairOf(fg, bg)) init_pair(pair, color, kCursesColor[bg]);
      }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    shown_.fill(0xFFFF);
  }

  ~TtyConsole() override { finish(); }

  int waitFd() const override { return fd_; }

  void present(const pc::ScreenView& view) override {
    if (!screen_ || !view.text) return;
    std::copy(view.text, view.text + text_.size(), text_.begin());
    bool changed = false;
    for (int r = 0; r < 25 && r < LINES; ++r)
      for (int c = 0; c < 80 && c < COLS; ++c) {
        size_t i = size_t(r * 80 + c);
        uint16_t cell = uint16_t(view.text[i * 2] | (view.text[i * 2 + 1] << 8));
        if (cell == shown_[i] && view.blink == blink_) continue;
        shown_[i] = cell;
        draw(r, c, uint8_t(cell), uint8_t(cell >> 8), view.blink);
        changed = true;
      }
    blink_ = view.blink;
    int visibility = view.cursorVisible ? 1 : 0;
    if (visibility != cursorVisibility_) {
      curs_set(visibility);
      cursorVisibility_ = visibility;
      changed = true;
    }
    if (view.cursorRow != cursorRow_ || view.cursorCol != cursorCol_) changed = true;
    cursorRow_ = view.cursorRow;
    cursorCol_ = view.cursorCol;
    if (!changed) return;
    move(std::clamp(view.cursorRow, 1, 25) - 1, std::clamp(view.cursorCol, 1, 80) - 1);
    refresh();
  }

  bool readKey(uint16_t& key) override {
    // Keys decoded before come first, without a system call each.
    if (decoder_.next(key)) return true;
    uint8_t buf[64];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) decoder_.feed(buf, size_t(n));
    else {
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) endOfInput_ = true;
      decoder_.flushPending();
    }
    return decoder_.next(key);
  }

  bool endOfInput() const override { return endOfInput_ && !decoder_.hasPending(); }

  void bell() override {
    if (screen_) beep();
  }

  int runShell(const std::string& shell) override {
    if (!screen_) return -1;
    def_prog_mode();
    endwin();
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    std::string shown = shellScreen(text_);
    [[maybe_unused]] ssize_t n = write(fd_, shown.data(), shown.size());
    pid_t pid = fork();
    if (pid == 0) {
      // The shell gets the sysop's terminal, never the caller's line.
      for (int target = 0; target <= 2; ++target) dup2(fd_, target);
      execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (pid > 0)
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    reset_prog_mode();
    clearok(curscr, TRUE);
    shown_.fill(0xFFFF);
    refresh();
    if (pid < 0) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) != 127 ? WEXITSTATUS(status) : -1;
  }

  void close(std::string_view transcript) override {
    finish();
    if (fd_ >= 0 && !transcript.empty()) {
      std::string text = conTextToUtf8(transcript);
      [[maybe_unused]] ssize_t n = write(fd_, text.data(), text.size());
    }
  }

 private:
  // Pair 0 cannot be set: it is the terminal's own colours, which curses
  // takes for white on black, and so serves white on black with 64 pairs.
  short pairOf(int fg, int bg) const {
    if (brightColors_) return short(1 + bg * 16 + fg);
    return short(bg * 8 + (7 - (fg & 7)));
  }

  void draw(int r, int c, uint8_t ch, uint8_t attr, bool blink) {
    int fg = attr & 15, bg = (attr >> 4) & 7;
    short pair = pairOf(fg, bg);
    attr_t a = COLOR_PAIR(pair);
    if (!brightColors_ && (fg & 8)) a |= A_BOLD;
    if (blink && (attr & 0x80)) a |= A_BLINK;
    wchar_t wc[2] = {wchar_t(cp437ToUnicode(ch)), 0};
    cchar_t cc;
    setcchar(&cc, wc, a, pair, nullptr);
    // The bottom-right cell would scroll the terminal with a plain add.
    if (r == LINES - 1 && c == COLS - 1) mvins_wch(r, c, &cc);
    else mvadd_wch(r, c, &cc);
  }

  void finish() {
    if (!screen_) return;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    std::fclose(in_);
    std::fclose(out_);
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }

  int fd_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
  bool brightColors_ = false;
  bool blink_ = true;
  bool endOfInput_ = false;
  int cursorVisibility_ = -1;
  int cursorRow_ = 0, cursorCol_ = 0;
  std::array<uint16_t, 2000> shown_{};
  std::array<uint8_t, 4000> text_{};  // the screen last presented
  KeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<pc::Console> makeTtyConsole() { return std::make_unique<TtyConsole>(); }

}  // namespace host
