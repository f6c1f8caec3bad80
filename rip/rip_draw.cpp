// RIP drawing commands: the graphics state and the shapes, each mapped onto
// the graphics library in the graphics viewport.
#include <cstring>
#include <memory>
#include <new>

#include "pc/graphics.h"
#include "rip/rip_emulator.h"

namespace {

// The i-th two-digit parameter, as the commands use it: low 16 bits, signed.
int16_t arg(const char* p, int i) { return int16_t(decodeBase36(p + 2 * i, 2)); }

}  // namespace

// The colour is kept in drawing as well as in the library, because the cursor draws in white and
// then needs the scene's colour to put back.
void RIPEMULATORCLASS::cmdColor(const char* p, int16_t) {
  drawing.drawColor = arg(p, 0);
  setColor(drawing.drawColor);
}

void RIPEMULATORCLASS::cmdLineStyle(const char* p, int16_t) {
  drawing.lineStyle = arg(p, 0);
  // The pattern has four digits and so fills the places of parameters 1 and 2; the thickness is
  // parameter 3, at character 6.
  drawing.userPattern = uint16_t(decodeBase36(p + 2, 4));
  drawing.thickness = arg(p, 3);
  drawing.applyLineStyle();
}

void RIPEMULATORCLASS::cmdFillStyle(const char* p, int16_t) {
  drawing.fillPattern = arg(p, 0);
  drawing.fillColor = arg(p, 1);
  setFillStyle(drawing.fillPattern, drawing.fillColor);
}

// Eight numbers give one byte for each pixel row and the ninth gives the colour, 18 characters in
// all. "73" is 7 * 36 + 3 = 255, a full row.
void RIPEMULATORCLASS::cmdFillPattern(const char* p, int16_t) {
  uint8_t rows[8];
  for (int i = 0; i < 8; ++i) rows[i] = uint8_t(arg(p, i));
  setFillPattern(rows, arg(p, 8));
}

void RIPEMULATORCLASS::cmdWriteMode(const char* p, int16_t) {
  drawing.writeMode = arg(p, 0);
  setWriteMode(drawing.writeMode);
}

void RIPEMULATORCLASS::cmdTextStyle(const char* p, int16_t) {
  drawing.textFont = arg(p, 0);
  drawing.textDirection = arg(p, 1);
  drawing.charSize = arg(p, 2);
  setTextStyle(drawing.textFont, drawing.textDirection, drawing.charSize);
}

// savedPalette is left alone, so a window reset still returns to the palette found at the start.
void RIPEMULATORCLASS::cmdPalette(const char* p, int16_t) {
  PALETTETYPE palette;
  palette.size = 16;
  for (int i = 0; i < 16; ++i) palette.colors[i] = uint8_t(arg(p, i));
  setAllPalette(&palette);
}

void RIPEMULATORCLASS::cmdOnePalette(const char* p, int16_t) { setPalette(arg(p, 0), arg(p, 1)); }

// Only the library holds the new position; keepPosition reads it back when the command line ends.
void RIPEMULATORCLASS::cmdMove(const char* p, int16_t) { moveTo(arg(p, 0), arg(p, 1)); }

// "X" brings only coordinates, so the pixel takes the library's current colour.
void RIPEMULATORCLASS::cmdPixel(const char* p, int16_t) { putPixel(arg(p, 0), arg(p, 1), getColor()); }

void RIPEMULATORCLASS::cmdLine(const char* p, int16_t) { line(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3)); }

void RIPEMULATORCLASS::cmdRectangle(const char* p, int16_t) {
  rectangle(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3));
}

void RIPEMULATORCLASS::cmdBar(const char* p, int16_t) { bar(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3)); }

void RIPEMULATORCLASS::cmdCircle(const char* p, int16_t) { circle(arg(p, 0), arg(p, 1), arg(p, 2)); }

void RIPEMULATORCLASS::cmdArc(const char* p, int16_t) {
  arc(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3), arg(p, 4));
}

void RIPEMULATORCLASS::cmdPieSlice(const char* p, int16_t) {
  pieSlice(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3), arg(p, 4));
}

// Serves both "O" and "V". The numbers come in the order ellipse takes them: centre, start and end
// angle, x and y radius.
void RIPEMULATORCLASS::cmdOvalArc(const char* p, int16_t) {
  ellipse(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3), arg(p, 4), arg(p, 5));
}

void RIPEMULATORCLASS::cmdOvalPieSlice(const char* p, int16_t) {
  sector(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3), arg(p, 4), arg(p, 5));
}

void RIPEMULATORCLASS::cmdFilledOval(const char* p, int16_t) {
  fillEllipse(arg(p, 0), arg(p, 1), arg(p, 2), arg(p, 3));
}

// The third number is the border colour at which the fill stops.
void RIPEMULATORCLASS::cmdFloodFill(const char* p, int16_t) { floodFill(arg(p, 0), arg(p, 1), arg(p, 2)); }

// The points of "P" and "p", with room for extra repeats of the first point.
// A count that the parameter text does not hold draws nothing.
std::unique_ptr<int[]> RIPEMULATORCLASS::readPolygon(const char* p, int16_t len, int16_t& count,
                                                     int extra) {
  // The table sets no length for "P" and "p", so it is checked here before the count is read.
  if (len < 2) return nullptr;
  count = arg(p, 0);
  // Each point takes four characters after the two of the count: 3 points need 2 + 12 = 14.
  // Surplus characters are ignored.
  if (count < 1 || 2 + 4 * int32_t(count) > len) return nullptr;
  std::unique_ptr<int[]> points(new (std::nothrow) int[2 * (size_t(count) + size_t(extra))]);
  if (!points) return nullptr;
  for (int i = 0; i < 2 * count; ++i) points[i] = arg(p + 2, i);
  // With count 3 and extra 1 the first point is repeated in points[6] and points[7].
  for (int i = 0; i < extra; ++i) {
    points[2 * (count + i)] = points[0];
    points[2 * (count + i) + 1] = points[1];
  }
  return points;
}

// drawPoly does not close the figure, so the repeated first point draws the last side.
void RIPEMULATORCLASS::cmdPolygon(const char* p, int16_t len) {
  int16_t count;
  std::unique_ptr<int[]> points = readPolygon(p, len, count, 1);
  if (points) drawPoly(count + 1, points.get());
}

void RIPEMULATORCLASS::cmdFilledPolygon(const char* p, int16_t len) {
  // count may be unset when no points come back, so it is used only after the test. fillPoly
  // closes the outline itself and needs no repeated point.
  int16_t count;
  std::unique_ptr<int[]> points = readPolygon(p, len, count, 0);
  if (points) fillPoly(count, points.get());
}

// Turns the four control points into a cubic in t = i / n, with a, b and c as the factors of its
// third, second and first powers, and draws it as n straight segments.
void RIPEMULATORCLASS::cmdBezier(const char* p, int16_t) {
  int16_t x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = arg(p, 2 * i);
    y[i] = arg(p, 2 * i + 1);
  }
  int64_t n = arg(p, 8);
  if (n < 1) return;
  if (n > 128) n = 128;
  // The coefficients are 16-bit; the sums below need 64.
  int16_t ax = int16_t(x[3] - x[0] + 3 * (x[1] - x[2]));
  // For x = 0, 10, 20, 30, ax and bx are 0 and cx is 30: even steps along a straight line.
  int16_t bx = int16_t(3 * (x[0] + x[2] - 2 * x[1]));
  int16_t cx = int16_t(3 * (x[1] - x[0]));
  int16_t ay = int16_t(y[3] - y[0] + 3 * (y[1] - y[2]));
  int16_t by = int16_t(3 * (y[0] + y[2] - 2 * y[1]));
  int16_t cy = int16_t(3 * (y[1] - y[0]));
  moveTo(x[0], y[0]);
  int64_t n3 = n * n * n;
  for (int64_t i = 1; i < n; ++i) {
    // The sum is kept over the common denominator n3, so only one division truncates. With the x
    // values 0, 10, 20, 30 and n = 3, step 1 gives 30 * 3 * 3 = 270, and 270 / 27 = 10.
    int64_t px = (((x[0] * n + cx * i) * n + bx * i * i) * n + ax * i * i * i) / n3;
    int64_t py = (((y[0] * n + cy * i) * n + by * i * i) * n + ay * i * i * i) / n3;
    lineTo(int(px), int(py));
  }
  // The end point comes straight from the parameters, so the curve meets it whatever the rounding
  // did. With n = 1 this is the only line drawn.
  lineTo(x[3], y[3]);
}

void RIPEMULATORCLASS::cmdText(const char* p, int16_t) { outText(p); }

// The table demands four characters, so p + 4 is at worst the terminator and the text empty.
void RIPEMULATORCLASS::cmdTextAt(const char* p, int16_t) { outTextXY(arg(p, 0), arg(p, 1), p + 4); }

void RIPEMULATORCLASS::cmdEraseView(const char*, int16_t) {
  clearViewport();
  // clearViewport moves the library's position to the origin, and the kept position has to agree.
  drawing.savedX = drawing.savedY = 0;
}

// The corners are kept because text takes the viewport between command lines and useViewport has
// to set them again.
void RIPEMULATORCLASS::cmdViewport(const char* p, int16_t) {
  drawing.viewLeft = arg(p, 0);
  drawing.viewTop = arg(p, 1);
  drawing.viewRight = arg(p, 2);
  drawing.viewBottom = arg(p, 3);
  drawing.savedX = drawing.savedY = 0;
  setViewport(drawing.viewLeft, drawing.viewTop, drawing.viewRight, drawing.viewBottom, 1);
}

void RIPEMULATORCLASS::cmdResetWindows(const char*, int16_t) {
  setAllPalette(&drawing.savedPalette);
  text.setWindow(0, 0, 79, 42, 1, 0);
  // This resets the fields and the viewport but not the library's colours and styles. The calls
  // below repeat the same values for the library, so both lists have to change together.
  drawing.reset();
  setBkColor(0);
  setColor(7);
  setTextStyle(0, 0, 1);
  setLineStyle(0, 0, 1);
  setFillStyle(1, 15);
  static const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  setFillPattern(solid, 15);
  clipboard.clear();
  killRegions();
}
