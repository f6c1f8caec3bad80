// The window console under a virtual X server: the screen it shows, keys as
// BIOS key words, the mouse in frame pixels, closing as F9.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/consoles.h"
#include "pc/graphics_canvas.h"
#include "pc/mouse.h"

// The X and D-Bus client libraries keep allocations until the process ends,
// past SDL's shutdown; leak checks here would only report them.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

// An Xvfb of the test's own when there is no display.
class VirtualDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv("DISPLAY")) return;
    // Xvfb picks a free display itself and names it once it takes clients,
    // so two runs at once never share a server.
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) {
      if (pid_ > 0) waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return;  // no Xvfb here
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};
const auto* const display = ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

class WindowConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display and no Xvfb";
    console = host::makeWindowConsole();
  }
  std::vector<uint16_t> keys() {
    std::vector<uint16_t> out;
    uint16_t k;
    while (console->readKey(k)) out.push_back(k);
    return out;
  }
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event keyDown(SDL_Keycode k, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
  }
  std::unique_ptr<pc::Console> console;
};

TEST_F(WindowConsole, KeysBecomeBiosKeyWords) {
  push(keyDown(SDLK_F10));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "a\xC3\xA9");  // a, e acute: 82h in code page 437
  push(text);
  push(keyDown(SDLK_x, KMOD_LALT));
  SDL_Event altText = text;
  std::strcpy(altText.text.text, "x");
  push(altText);  // the text of the Alt key is not typed
  push(keyDown(SDLK_RETURN));
  push(keyDown(SDLK_UP));
  push(keyDown(SDLK_c, KMOD_LCTRL));
  push(keyDown(SDLK_q, KMOD_LALT));  // some systems send no text for an Alt key...
  push(keyDown(SDLK_b));
  SDL_Event b = text;
  std::strcpy(b.text.text, "b");
  push(b);  // ...and the next key's text is not lost
  EXPECT_EQ(keys(), (std::vector<uint16_t>{0x4400, 0x0061, 0x0082, 0x2D00, 0x1C0D, 0x4800, 0x0003,
                                           0x1000, 0x0062}));
}

TEST_F(WindowConsole, ClosingTheWindowIsF9) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_EQ(keys(), (std::vector<uint16_t>{0x4300}));
}

TEST_F(WindowConsole, TheMouseCountsInFramePixels) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 480;  // the middle of the 960 x 720 window
  e.button.y = 360;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  pc::MouseEvent m;
  ASSERT_TRUE(console->readMouse(m));  // moved there
  ASSERT_TRUE(console->readMouse(m));
  EXPECT_EQ(m.x, 320);
  EXPECT_EQ(m.y, 175);
  EXPECT_EQ(m.buttons, 1u);
  while (console->readMouse(m)) {}
  EXPECT_EQ(m.buttons, 0u);
}

TEST_F(WindowConsole, ShowsTheGraphicsScreenThroughItsPalette) {
  pc::Canvas c(640, 350);
  c.setFillStyle(SOLID_FILL, 12);
  c.bar(0, 0, 639, 349);
  pc::ScreenView view;
  view.graphics = true;
  view.pixels = c.pixels();
  view.palette = c.rgbPalette();
  console->present(view);
  SDL_Window* window = nullptr;  // the console's: the one made last
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
  ASSERT_NE(window, nullptr);
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  ASSERT_NE(renderer, nullptr);
  uint8_t rgb[3] = {};
  SDL_Rect middle{480, 360, 1, 1};
  ASSERT_EQ(SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_RGB24, rgb, 3), 0);
  EXPECT_EQ(rgb[0], 0xFF);
  EXPECT_EQ(rgb[1], 0x55);
  EXPECT_EQ(rgb[2], 0x55);
}

}  // namespace
