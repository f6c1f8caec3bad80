// --console=window: an SDL2 window with the machine's screen (text mode or
// 640 x 350 graphics, shown at 4:3 as a monitor would), the keyboard decoded
// as the tty console decodes it, and the mouse for interrupt 33h.

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "host/consoles.h"
#include "host/host.h"
#include "host/key_decoder.h"
#include "host/sdl_library.h"
#include "host/snapshot.h"
#include "pc/mouse.h"

namespace host {
namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 350;  // what interrupt 33h counts in
constexpr const char* kF9 = "\x1b[20~";  // closing the window is the sysop's F9

// Keys without text, as the terminal sequences the tty console decodes.
const char* sequenceFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return "\r";
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_F1: return "\x1bOP";
    case SDLK_F2: return "\x1bOQ";
    case SDLK_F3: return "\x1bOR";
    case SDLK_F4: return "\x1bOS";
    case SDLK_F5: return "\x1b[15~";
    case SDLK_F6: return "\x1b[17~";
    case SDLK_F7: return "\x1b[18~";
    case SDLK_F8: return "\x1b[19~";
    case SDLK_F9: return "\x1b[20~";
    case SDLK_F10: return "\x1b[21~";
    case SDLK_F11: return "\x1b[23~";
    case SDLK_F12: return "\x1b[24~";
    case SDLK_UP: return "\x1b[A";
    case SDLK_DOWN: return "\x1b[B";
    case SDLK_RIGHT: return "\x1b[C";
    case SDLK_LEFT: return "\x1b[D";
    case SDLK_HOME: return "\x1b[H";
    case SDLK_END: return "\x1b[F";
    case SDLK_PAGEUP: return "\x1b[5~";
    case SDLK_PAGEDOWN: return "\x1b[6~";
    case SDLK_INSERT: return "\x1b[2~";
    case SDLK_DELETE: return "\x1b[3~";
    // Null leaves the key to SDL_TEXTINPUT, or to nobody when it carries no text, as Shift alone.
    default: return nullptr;
  }
}

// pump() is the one reader of SDL's events: it fills keys_ and mouse_, which readKey() and
// readMouse() empty, and sets dirty_ for present(). After release() the null window_ and renderer_
// turn pump() and present() into no-ops.
class WindowConsole : public pc::Console {
 public:
  WindowConsole() {
    const char* why = nullptr;
    sdl_ = loadSdl(&why);
    if (!sdl_) throw UsageError(std::string("window console: ") + why);
    if (sdl_->InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw UsageError(std::string("window console: ") + sdl_->GetError());
    videoUp_ = true;
    window_ = sdl_->CreateWindow("rezadi", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 960, 720,
                               SDL_WINDOW_RESIZABLE);
    renderer_ = window_ ? sdl_->CreateRenderer(window_, -1, 0) : nullptr;
    if (!renderer_) {
      // The text is copied before release(), whose SDL calls could replace it. A constructor that
      // throws gets no destructor, so what was made so far must be released here.
      std::string error = sdl_->GetError();
      release();
      throw UsageError("window console: " + error);
    }
    SDL_SysWMinfo info;
    // SDL fills info only when the caller has first put its own version there.
    SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
    // The X connection wakes the machine's idle wait; other video drivers
    // are polled at least once a second.
    if (sdl_->GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
      fd_ = ConnectionNumber(info.info.x11.display);
#endif
    sdl_->StartTextInput();
    pc::setMousePresent(true);
  }
  ~WindowConsole() override { release(); }

  void present(const pc::ScreenView& view) override {
    pump();
    if (!renderer_) return;
    Picture picture = renderScreen(view);
    // An unchanged picture is still drawn when dirty_ is set, since a resize or an uncovered
    // window needs it again.
    if (dirty_ || picture.width != shown_.width || picture.height != shown_.height ||
        picture.rgb != shown_.rgb) {
      // The old size is needed here, so shown_ must not take the new picture before this test.
      if (!texture_ || picture.width != shown_.width || picture.height != shown_.height) {
        if (texture_) sdl_->DestroyTexture(texture_);
        texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     picture.width, picture.height);
      }
      shown_ = std::move(picture);
      // The pitch is three bytes a pixel with no padding: 640 pixels make rows of 1920 bytes.
      if (texture_) sdl_->UpdateTexture(texture_, nullptr, shown_.rgb.data(), shown_.width * 3);
      SDL_Rect screen = target();
      sdl_->SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      sdl_->RenderClear(renderer_);
      sdl_->RenderCopy(renderer_, texture_, nullptr, &screen);
      sdl_->RenderPresent(renderer_);
      dirty_ = false;
    }
    sdl_->ShowCursor(pc::mousePointerShown() ? SDL_ENABLE : SDL_DISABLE);
    pump();  // what arrived while drawing, so the wait starts with nothing unread
  }

  bool readKey(uint16_t& key) override {
    if (keys_.next(key)) return true;
    pump();
    return keys_.next(key);
  }

  bool readMouse(pc::MouseEvent& event) override {
    pump();
    if (mouse_.empty()) return false;
    event = mouse_.front();
    mouse_.pop_front();
    return true;
  }

  int waitFd() const override { return fd_; }

  void close(std::string_view) override { release(); }

 private:
  // Runs from close(), the destructor and a failed constructor. The nulled pointers and videoUp_
  // make a second call do nothing, even when sdl_ was never loaded. What depends on the window
  // goes before it.
  void release() {
    if (texture_) sdl_->DestroyTexture(texture_);
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    if (window_) sdl_->DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoUp_) sdl_->QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
  }

  void type(const char* bytes) {
    keys_.feed(reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes));
    // The bytes are complete keys, so nothing may be held back: a lone Esc must not join the bytes
    // of the next key.
    keys_.flushPending();
  }

  // The largest 4:3 rectangle in the middle of the window.
  SDL_Rect target() const {
    int w = 0, h = 0;
    sdl_->GetRendererOutputSize(renderer_, &w, &h);
    // A 1000 x 600 output gives min(1000, 800) = 800 by 600, with bars of 100 pixels left and
    // right.
    int tw = std::min(w, h * 4 / 3), th = tw * 3 / 4;
    return SDL_Rect{(w - tw) / 2, (h - th) / 2, tw, th};
  }

  void mouseAt(int wx, int wy) {
    SDL_Rect t = target();
    // A tiny window can round to nothing (width 1 gives height 0), and the divisions below need
    // both sides above zero.
    if (t.w <= 0 || t.h <= 0) return;
    // Window pixels to render pixels, then into the frame.
    int ww = 1, wh = 1, rw = 1, rh = 1;
    sdl_->GetWindowSize(window_, &ww, &wh);
    sdl_->GetRendererOutputSize(renderer_, &rw, &rh);
    int rx = wx * rw / std::max(ww, 1), ry = wy * rh / std::max(wh, 1);
    // With the 800-wide picture at x 100, render pixel 500 becomes 400 * 640 / 800 = 320. Pixel 50
    // lies in the left bar, comes out at -40 and is clamped to 0.
    last_.x = std::clamp((rx - t.x) * kFrameWidth / t.w, 0, kFrameWidth - 1);
    last_.y = std::clamp((ry - t.y) * kFrameHeight / t.h, 0, kFrameHeight - 1);
    mouse_.push_back(last_);
  }

  void button(uint8_t which, bool down) {
    unsigned bit = which == SDL_BUTTON_LEFT ? 1u : which == SDL_BUTTON_RIGHT ? 2u
                 : which == SDL_BUTTON_MIDDLE ? 4u : 0u;
    if (!bit) return;
    // The bits add up: right pressed while left is held gives 3, and letting left go then gives 2.
    // Other buttons have returned above and queue nothing.
    last_.buttons = down ? last_.buttons | bit : last_.buttons & ~bit;
    mouse_.push_back(last_);
  }

  void pump() {
    if (!window_) return;
    SDL_Event e;
    while (sdl_->PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          // The window stays open: the request reaches the door as a key, and the window goes when
          // release() runs.
          type(kF9);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) type(kF9);
          dirty_ = true;
          break;
        case SDL_KEYDOWN: {
          SDL_Keycode k = e.key.keysym.sym;
          Uint16 mod = e.key.keysym.mod;
          skipText_ = false;  // a text event belongs to the key just before it
          bool letter = k >= SDLK_a && k <= SDLK_z, digit = k >= SDLK_0 && k <= SDLK_9;
          // Alt is tested before Ctrl, so a letter with both goes out as Alt: Esc, then the plain
          // character.
          if ((mod & KMOD_ALT) && (letter || digit)) {
            char alt[3] = {'\x1b', char(k), 0};
            type(alt);
            skipText_ = true;  // the text event of the same key is not a key of its own
          } else if ((mod & KMOD_CTRL) && letter) {
            // Ctrl-C is 'c' - 'a' + 1 = 3, the ASCII control code.
            char ctrl[2] = {char(k - SDLK_a + 1), 0};
            type(ctrl);
          } else if (const char* s = sequenceFor(k)) {
            type(s);
          }
          break;
        }
        case SDL_TEXTINPUT:
          if (!skipText_) type(e.text.text);
          skipText_ = false;
          break;
        case SDL_MOUSEMOTION:
          mouseAt(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // The position is queued first with the old buttons, then the button change at that same
          // place, so a press never appears where the pointer was before.
          mouseAt(e.button.x, e.button.y);
          button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
          break;
      }
    }
  }

  // Set once SDL's video has started, so release() stops just what this object started.
  bool videoUp_ = false;
  const SdlLibrary* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The picture last drawn, kept to tell whether the next one differs.
  Picture shown_;
  bool dirty_ = true;
  // Stays -1 unless SDL runs on X11, and then belongs to SDL's connection: it is not closed here.
  int fd_ = -1;
  KeyDecoder keys_;
  bool skipText_ = false;
  std::deque<pc::MouseEvent> mouse_;
  // Carried from event to event: motion changes the place and keeps the buttons, a button changes
  // its bit and keeps the place.
  pc::MouseEvent last_;
};

}  // namespace

std::unique_ptr<pc::Console> makeWindowConsole() { return std::make_unique<WindowConsole>(); }

}  // namespace host
