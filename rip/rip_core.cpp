// Start and shutdown of the RIP emulator, and its key queue.
#include <cstring>
#include <new>

#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/graphics.h"
#include "pc/runtime.h"
#include "rip/rip_emulator.h"

namespace {

// Ends the program with exit code 1. Callers close the graphics first when they are already on, so
// that the message reaches the text screen.
[[noreturn]] void startFailure(const char* message) {
  conPuts(message);
  conPuts("\n");
  rtExit(1);
}

}  // namespace

// A graphics or font failure ends the program here. started is set last, so putChar takes no bytes
// before the font, the window and the parser are ready.
void RIPEMULATORCLASS::start() {
  int driver = EGA, mode = EGAHI;
  initGraphics(&driver, &mode, "");
  if (graphResult() != grOk) startFailure("Unable to initialize graphics mode!");

  text.fontBits.reset(new (std::nothrow) uint8_t[kRipFontBytes]);
  if (!text.fontBits) {
    closeGraphics();
    startFailure("Unable to allocate enough memory!");
  }
  DOSFILE* font = dosFopen("VUZURA.FNT", "rb");
  if (font == nullptr) {
    closeGraphics();
    startFailure("Unable to open VUZURA.FNT!");
  }
  // A short file leaves the rest of the glyphs blank.
  std::memset(text.fontBits.get(), 0, kRipFontBytes);
  dosFseek(font, kRipFontOffset, SEEK_SET);
  dosFread(text.fontBits.get(), 1, kRipFontBytes, font);
  dosFclose(font);

  // Up to 80 characters, a backslash, "ICONS\" and the terminator fill the 88 bytes of iconDir_
  // exactly.
  char cwd[81];
  if (dosGetCwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  clipboard.setIconDirectory(cwd);

  drawing.reset();
  // reset leaves the write mode alone, so it is set separately.
  drawing.writeMode = 0;
  clipboard.clear();
  parser.discard();
  text.ansi.drop();
  keys.clear();
  regions.forget();
  setColor(drawing.drawColor);

  text.setWindow(0, 0, 79, 42, 1, 0);
  // With the flag still set, showCursor would return without scheduling a cursor.
  text.cursorShown = 0;
  text.showCursor();

  mouse.detect();

  // This is the palette that cmdResetWindows puts back.
  getPalette(&drawing.savedPalette);
  started = true;
}

void RIPEMULATORCLASS::shutdown() {
  // A second call, or one without a start, does nothing.
  if (!started) return;
  inputEnd();
  killRegions();
  text.fontBits.reset();
  clipboard.clear();
  closeGraphics();
  started = false;
}

int16_t RIPEMULATORCLASS::keyReady() { return keys.ready() ? 1 : 0; }

int16_t RIPEMULATORCLASS::readKey() { return keys.pop(); }

// Only the low byte is queued: 0x141 goes in as 0x41.
void RIPEMULATORCLASS::pushKey(int16_t c) { keys.push(uint8_t(c)); }
