/*
 * Draws the machine's screen as an RGB picture and saves it as a PNG on request. requestSnapshot
 * only sets an atomic flag; SnapshotConsole tests it in present, so drawing and file work happen
 * there and not in a signal handler. Requests that pile up between two presents give one file, and
 * each new snapshot overwrites the last.
 */
#include "host/snapshot.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "pc/graphics_canvas.h"
#include "pc/graphics_fonts.h"

namespace host {
namespace {

constexpr int kCols = 80, kRows = 25, kCellW = 8, kCellH = 16;

std::atomic<bool> snapshotWanted{false};
// A signal handler may only touch an atomic that takes no lock, so the build stops where this one
// would.
static_assert(std::atomic<bool>::is_always_lock_free);

Picture renderGraphics(const pc::ScreenView& view) {
  Picture p{640, 350, std::vector<uint8_t>(640 * 350 * 3)};
  for (int i = 0; i < 640 * 350; ++i)
    for (int c = 0; c < 3; ++c) p.rgb[size_t(i) * 3 + c] = view.palette[view.pixels[i] & 15][c];
  return p;
}

Picture renderText(const pc::ScreenView& view) {
  // The vector starts zeroed, so a view without text comes out as a black 640 x 400 picture.
  Picture p{kCols * kCellW, kRows * kCellH, std::vector<uint8_t>(kCols * kCellW * kRows * kCellH * 3)};
  if (!view.text) return p;
  // The cursor shape counts scan lines of an 8-line cell; ours has 16.
  int scale = view.cursorEnd < 8 ? 2 : 1;
  int first = view.cursorStart * scale, last = std::min(view.cursorEnd * scale + scale - 1, kCellH - 1);
  uint8_t colours[16][3];
  for (int i = 0; i < 16; ++i) pc::egaRgb(pc::kDefaultPalette[i], colours[i]);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) {
      uint8_t ch = view.text[(row * kCols + col) * 2], attr = view.text[(row * kCols + col) * 2 + 1];
      // With blink on, the attribute's top bit is not part of the background: 0x9F gives
      // background 1, without blink 9.
      int fg = attr & 15, bg = view.blink ? (attr >> 4) & 7 : attr >> 4;
      // The view counts cursor rows and columns from 1, the loops from 0.
      bool cursor = view.cursorVisible && row == view.cursorRow - 1 && col == view.cursorCol - 1;
      const uint8_t* glyph = &pc::fonts::cp437_8x16[ch * kCellH];
      for (int y = 0; y < kCellH; ++y) {
        uint8_t bits = cursor && y >= first && y <= last ? 0xFF : glyph[y];
        for (int x = 0; x < kCellW; ++x) {
          // The glyph's top bit is its leftmost pixel.
          const uint8_t* c = colours[(bits << x) & 0x80 ? fg : bg];
          uint8_t* out = &p.rgb[(size_t(row * kCellH + y) * p.width + col * kCellW + x) * 3];
          out[0] = c[0];
          out[1] = c[1];
          out[2] = c[2];
        }
      }
    }
  return p;
}

class SnapshotConsole : public pc::Console {
 public:
  SnapshotConsole(std::unique_ptr<pc::Console> inner, std::string path)
      : inner_(std::move(inner)), path_(std::move(path)) {}

  void present(const pc::ScreenView& view) override {
    // exchange clears the flag before the drawing starts, so a request that arrives meanwhile is
    // kept for the next present. A failed write is reported but not retried, and the screen is
    // still shown.
    if (snapshotWanted.exchange(false) && !writePng(renderScreen(view), path_))
      std::fprintf(stderr, "rezadi: cannot write snapshot %s\n", path_.c_str());
    inner_->present(view);
  }
  bool readKey(uint16_t& key) override { return inner_->readKey(key); }
  bool readMouse(pc::MouseEvent& event) override { return inner_->readMouse(event); }
  int runShell(const std::string& shell) override { return inner_->runShell(shell); }
  void bell() override { inner_->bell(); }
  bool endOfInput() const override { return inner_->endOfInput(); }
  void close(std::string_view transcript) override { inner_->close(transcript); }
  int waitFd() const override { return inner_->waitFd(); }
  int64_t nextEventMs() const override { return inner_->nextEventMs(); }

 private:
  std::unique_ptr<pc::Console> inner_;
  std::string path_;
};

}  // namespace

Picture renderScreen(const pc::ScreenView& view) {
  return view.graphics && view.pixels && view.palette ? renderGraphics(view) : renderText(view);
}

bool writePng(const Picture& picture, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to the setjmp below, which skips to the cleanup with ok
  // still false; volatile keeps its value defined after the jump.
  volatile bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
      png_write_row(png, &picture.rgb[size_t(y) * size_t(picture.width) * 3]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose comes first so that the file is closed on failure too, and its own error, such as a
  // full disk at the last flush, counts.
  return std::fclose(f) == 0 && ok;
}

void requestSnapshot() { snapshotWanted.store(true); }

std::unique_ptr<pc::Console> withSnapshots(std::unique_ptr<pc::Console> inner, std::string path) {
  return std::make_unique<SnapshotConsole>(std::move(inner), std::move(path));
}

}  // namespace host
