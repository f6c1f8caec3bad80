// The machine's graphics library: one 640 x 350 canvas, its planar EGA view,
// and the switch between text mode and graphics mode.
#include "pc/graphics.h"

#include <utility>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/graphics_canvas.h"
#include "pc/graphics_ega.h"
#include "pc/machine.h"

namespace pc {
namespace {

// The BIOS data area keeps the current video mode in the byte at 0040:0049. Opening graphics
// stores 10h there and closing puts the earlier value back, so code that peeks at the byte sees
// the switch.
constexpr uint16_t kBiosSegment = 0x40, kVideoModeByte = 0x49;
constexpr uint8_t kEgaHighResMode = 0x10;

// The planar view is built on a reference to the canvas, so canvas has to stay declared before
// planes: members are constructed in that order and destroyed in reverse.
struct Display {
  Canvas canvas{640, 350};
  EgaPlanes planes{canvas};
  bool active = false;
  uint8_t textMode = 3;  // the BIOS video mode to go back to
  // Result of the last initGraphics, held apart from the canvas's own status until graphResult
  // collects it.
  int openStatus = grOk;
};

Display* currentDisplay = nullptr;  // lives until the machine is powered off

// Out of line, so that the library's calls, which all come through
// display(), stay plain forwarding calls.
[[gnu::noinline]] Display& newDisplay() {
  currentDisplay = new Display;
  return *currentDisplay;
}

// A null draw means that nothing is pending. The context is both the argument of the callback and
// the token by which takeBackDrawing recognises its owner.
struct DeferredDrawing {
  void (*draw)(void*) = nullptr;
  void* context = nullptr;
};
DeferredDrawing deferred;  // dropped with the display at power-off

[[gnu::noinline]] void runDeferred() {
  // The slot is emptied before the callback runs. The callback draws with library calls, which
  // come back through display(); with the slot still filled they would start the same drawing
  // again without end.
  DeferredDrawing d = std::exchange(deferred, {});
  d.draw(d.context);
}

// Every call of the library reaches the display through here, so a drawing
// put off runs before anything can see or change what it would have drawn.
Display& display() {
  if (!currentDisplay) [[unlikely]]
    return newDisplay();
  if (deferred.draw) [[unlikely]]
    runDeferred();
  return *currentDisplay;
}

// Checks a request and resolves DETECT in place, so the caller gets EGA and EGAHI back. The driver
// is judged before the adapter and the mode last: driver 3 with mode 0 gives grNotDetected without
// a VGA adapter and grInvalidMode with one.
int openStatus(int* driver, int* mode) {
  if (!driver || !mode) return grError;
  if (*driver == DETECT) {
    if (options().adapter != Adapter::vga) return grNotDetected;
    *driver = EGA;
    *mode = EGAHI;
  }
  if (*driver != EGA) return grInvalidDriver;
  if (options().adapter != Adapter::vga) return grNotDetected;
  if (*mode != EGAHI) return grInvalidMode;
  return grOk;
}

}  // namespace

bool graphicsActive() { return display().active; }
// The pointer leads into the Display, so it must not be used after power-off has deleted that. A
// pending drawing runs before the pointer is handed out, not each time it is read.
const uint8_t* graphicsPixels() { return display().canvas.pixels(); }
const uint8_t (*graphicsPalette())[3] { return display().canvas.rgbPalette(); }

void bootGraphics() {
  Display& d = display();
  d.planes.reset();
  // The ports keep the address of planes inside the heap-allocated Display, so the object has to
  // stay where it is while they are mapped.
  mapPorts(0x3C4, 0x3C5, &d.planes);
  mapPorts(0x3CE, 0x3CF, &d.planes);
  atPowerOff([] {
    // Cleared along with the display, so that a callback and context from before power-off cannot
    // run against a display made later.
    deferred = {};
    delete currentDisplay;
    currentDisplay = nullptr;
  });
}

}  // namespace pc

namespace {
// The forwarding functions below take the canvas from here, so even a plain getter first runs a
// pending drawing.
pc::Canvas& canvas() { return pc::display().canvas; }
}  // namespace

// driver and mode take the BGI's error convention: a failed open stores the
// error code in *driver.
void initGraphics(int* driver, int* mode, const char* /*path: all built in*/) {
  // Fetched first, so a pending drawing lands before the screen is cleared and not on top of the
  // fresh one.
  pc::Display& d = pc::display();
  int status = pc::openStatus(driver, mode);
  d.openStatus = status;
  if (status != grOk) {
    // A null driver or mode is itself one of the failures, so driver may be null here.
    if (driver) *driver = status;
    return;
  }
  // Opening again while active must not read the mode byte: it already holds 10h, and
  // closeGraphics would then restore that instead of the text mode.
  if (!d.active) {
    d.textMode = peekb(pc::kBiosSegment, pc::kVideoModeByte);
    pokeb(pc::kBiosSegment, pc::kVideoModeByte, pc::kEgaHighResMode);
    d.active = true;
  }
  // This also resets the canvas's pending error, so graphResult gives grOk after a successful
  // open.
  d.canvas.defaults();
  d.canvas.clearScreen();
  d.planes.reset();
}

void closeGraphics() {
  pc::Display& d = pc::display();
  // Without an open there is no saved mode to restore, and the BIOS byte stays as it is.
  if (!d.active) return;
  pokeb(pc::kBiosSegment, pc::kVideoModeByte, d.textMode);
  d.active = false;
}

int graphResult() {
  pc::Display& d = pc::display();
  // Read even when an open error takes precedence, because reading clears it. With -2 from the
  // open and -11 from the canvas, this call returns -2 and the next one grOk.
  int canvasStatus = d.canvas.result();
  int status = d.openStatus != grOk ? d.openStatus : canvasStatus;
  d.openStatus = grOk;
  return status;
}

// Measures the whole canvas, whatever the viewport.
int getMaxX() { return canvas().width() - 1; }
int getMaxY() { return canvas().height() - 1; }

void setViewport(int left, int top, int right, int bottom, int clip) {
  canvas().setViewport(left, top, right, bottom, clip != 0);
}
void clearViewport() { canvas().clearViewport(); }
void moveTo(int x, int y) { canvas().moveTo(x, y); }
void lineTo(int x, int y) { canvas().lineTo(x, y); }
int getX() { return canvas().x(); }
int getY() { return canvas().y(); }

void line(int x0, int y0, int x1, int y1) { canvas().line(x0, y0, x1, y1); }
void rectangle(int left, int top, int right, int bottom) {
  canvas().rectangle(left, top, right, bottom);
}
void circle(int x, int y, int radius) { canvas().circle(x, y, radius); }
void arc(int x, int y, int startAngle, int endAngle, int radius) {
  canvas().arc(x, y, startAngle, endAngle, radius);
}
void ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  canvas().ellipse(x, y, startAngle, endAngle, xRadius, yRadius);
}
void drawPoly(int numPoints, const int* points) { canvas().drawPoly(numPoints, points); }

void bar(int left, int top, int right, int bottom) { canvas().bar(left, top, right, bottom); }
void pieSlice(int x, int y, int startAngle, int endAngle, int radius) {
  canvas().pieSlice(x, y, startAngle, endAngle, radius);
}
void sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius) {
  canvas().sector(x, y, startAngle, endAngle, xRadius, yRadius);
}
void fillEllipse(int x, int y, int xRadius, int yRadius) {
  canvas().fillEllipse(x, y, xRadius, yRadius);
}
void fillPoly(int numPoints, const int* points) { canvas().fillPoly(numPoints, points); }
void floodFill(int x, int y, int border) { canvas().floodFill(x, y, border); }

void putPixel(int x, int y, int color) { canvas().putPixel(x, y, color); }
int getPixel(int x, int y) { return canvas().getPixel(x, y); }
void setColor(int color) { canvas().setColor(color); }
int getColor() { return canvas().color(); }
void setBkColor(int color) { canvas().setBkColor(color); }
int getBkColor() { return canvas().bkColor(); }
int getMaxColor() { return MAXCOLORS; }
void setPalette(int entry, int value) { canvas().setPalette(entry, value); }
void setAllPalette(const PALETTETYPE* palette) {
  // A null palette is ignored without setting an error.
  if (palette) canvas().setAllPalette(*palette);
}
void getPalette(PALETTETYPE* palette) {
  if (palette) *palette = canvas().palette();
}

void setLineStyle(int style, unsigned pattern, int thickness) {
  canvas().setLineStyle(style, pattern, thickness);
}
void setFillStyle(int pattern, int color) { canvas().setFillStyle(pattern, color); }
void setFillPattern(const uint8_t* pattern, int color) { canvas().setFillPattern(pattern, color); }
void setWriteMode(int mode) { canvas().setWriteMode(mode); }

void setTextStyle(int font, int direction, int charSize) {
  canvas().setTextStyle(font, direction, charSize);
}
void setTextJustify(int horizontal, int vertical) { canvas().setTextJustify(horizontal, vertical); }
void outText(const char* text) { canvas().outText(text); }
void outTextXY(int x, int y, const char* text) { canvas().outTextXY(x, y, text); }
int textWidth(const char* text) { return canvas().textWidth(text); }
int textHeight(const char* text) { return canvas().textHeight(text); }

unsigned imageSize(int left, int top, int right, int bottom) {
  return canvas().imageSize(left, top, right, bottom);
}
void getImage(int left, int top, int right, int bottom, void* bitmap, size_t capacity) {
  canvas().getImage(left, top, right, bottom, bitmap, capacity);
}
void putImage(int left, int top, const void* bitmap, size_t size, int mode) {
  canvas().putImage(left, top, bitmap, size, mode);
}

// The planar calls go through display() too, so a pending drawing is in the frame buffer before
// its bytes are read or changed.
uint8_t egaRead(uint16_t offset) { return pc::display().planes.read(offset); }
void egaWrite(uint16_t offset, uint8_t value) { pc::display().planes.write(offset, value); }
void egaWriteColumn(uint16_t offset, uint16_t stride, const uint8_t* values, uint16_t count) {
  pc::display().planes.writeColumn(offset, stride, values, count);
}
void egaWriteCell(uint16_t offset, uint16_t stride, const uint8_t* bits, uint16_t rows, uint16_t bytes, uint8_t fg,
                  uint8_t bg) {
  pc::display().planes.writeCell(offset, stride, bits, rows, bytes, fg, bg);
}

void egaMove(uint16_t destination, uint16_t source, uint16_t count) {
  pc::display().planes.move(destination, source, count);
}

void deferDrawing(void (*draw)(void*), void* context) {
  // The earlier drawing runs first, which keeps the drawings in the order they were put off.
  if (pc::deferred.draw) pc::runDeferred();
  pc::deferred = {draw, context};
}

bool takeBackDrawing(void* context) {
  // Looks at the slot directly, since display() would run the very drawing to be cancelled. A
  // drawing put off with another context stays pending, and one that already ran has left the slot
  // empty, so both give false.
  if (!pc::deferred.draw || pc::deferred.context != context) return false;
  pc::deferred = {};
  return true;
}
