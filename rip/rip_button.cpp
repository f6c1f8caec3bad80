// Drawing a button: its face, edge effects and label.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "pc/graphics.h"
#include "rip/rip_emulator.h"

namespace {

enum : uint16_t {
  kFlagClipboard = 1,
  kFlagChisel = 8,
  kFlagRecess = 16,
  kFlagShadow = 32,
  kFlagToClipboard = 64,
  kFlagIcon = 128,
  kFlagPlain = 256,
  kFlagBevel = 512,
  kFlagUnderline = 2048,
  kFlagHotIcons = 4096,
  kFlagAdjustVertical = 8192,
  kFlagSunken = 32768,
};
enum : uint16_t { kFlags2HotColor = 2, kFlags2Left = 8, kFlags2Right = 16 };

// Height of a label beside or inside a button, by font (0-10) and size (1-10).
constexpr int16_t kLabelHeight[11][10] = {
    {3, 7, 11, 15, 19, 23, 27, 31, 35, 39},
    {12, 14, 15, 21, 28, 35, 42, 52, 63, 84},
    {3, 4, 5, 6, 8, 10, 12, 15, 18, 24},
    {12, 14, 15, 21, 28, 35, 42, 52, 63, 84},
    {12, 14, 15, 21, 28, 35, 42, 52, 63, 84},
    {12, 14, 15, 21, 28, 35, 42, 52, 63, 84},
    {12, 14, 15, 21, 28, 35, 42, 52, 63, 84},
    {12, 24, 15, 21, 28, 35, 42, 53, 63, 84},
    {12, 14, 15, 21, 28, 35, 42, 52, 63, 85},
    {25, 28, 31, 42, 56, 76, 84, 105, 126, 168},
    {24, 26, 30, 40, 52, 66, 80, 100, 120, 160},
};

struct ChiselInset {
  int16_t maxHeight, dx, dy;
};
constexpr ChiselInset kChisel[] = {
    {11, 1, 1},   {24, 3, 2},   {39, 4, 3},   {74, 6, 5},      {149, 7, 5},
    {199, 8, 6}, {249, 10, 6}, {299, 11, 8}, {32767, 13, 9},
};

int16_t upper(int16_t c) { return c >= 'a' && c <= 'z' ? int16_t(c - 32) : c; }

// A label with the spaces that place it, which fit beside the longest label.
using LabelText = char[sizeof RipButton::label + 3];
void spaced(LabelText& t, const char* before, const char* label, const char* after) {
  std::snprintf(t, sizeof t, "%s%s%s", before, label, after);
}

// Colour c of a button, complemented when the button is selected.
int shade(const RipButton& b, int c) { return b.state & 1 ? 15 - c : c; }

void colorLine(int color, int x0, int y0, int x1, int y1) {
  setColor(color);
  line(x0, y0, x1, y1);
}

}  // namespace

void RIPEMULATORCLASS::drawButton(RipButton& b) {
  const int16_t* s = b.style;
  uint16_t flags = uint16_t(s[kStyleFlags]);
  bool selected = b.state & 1;
  int bright = shade(b, s[kStyleBright]), dark = shade(b, s[kStyleDark]), corner = shade(b, s[kStyleCorner]);

  setFillStyle(SOLID_FILL, shade(b, s[kStyleSurface]));
  setLineStyle(SOLID_LINE, 0, NORM_WIDTH);
  b.outerX0 = b.x0;
  b.outerY0 = b.y0;
  b.outerX1 = b.x1;
  b.outerY1 = b.y1;
  int16_t dx = 0;

  if (flags & kFlagClipboard) {
    // The pasted image is the face, and the edge effects go round it.
    if (const uint8_t* clip = clipboard.image()) {
      putImage(b.x0, b.y0, clip, clipboard.size(), selected ? NOT_PUT : COPY_PUT);
      b.x1 = int16_t(b.x0 + (clip[0] | clip[1] << 8));
      b.y1 = int16_t(b.y0 + (clip[2] | clip[3] << 8));
      b.outerX1 = b.x1;
      b.outerY1 = b.y1;
    }
  } else if (flags & kFlagIcon) {
    int16_t w, h;
    bool hasHighlight;
    clipboard.iconSize(b.icon, w, h, hasHighlight);
    b.x1 = b.outerX1 = int16_t(b.x0 + w);
    b.y1 = b.outerY1 = int16_t(b.y0 + h);
    bar(b.x0, b.y0, b.x1, b.y1);
    if (b.icon[0] != '\0') {
      if (!selected)
        clipboard.loadIcon(b.x0, b.y0, COPY_PUT, false, b.icon, ".ICN");
      else if ((flags & kFlagHotIcons) && hasHighlight)
        clipboard.loadIcon(b.x0, b.y0, COPY_PUT, false, b.icon, ".HIC");
      else
        clipboard.loadIcon(b.x0, b.y0, NOT_PUT, false, b.icon, ".ICN");
    }
  } else if (flags & kFlagPlain) {
    // RIPterm's face stops a pixel short of the corner the command gives.
    b.outerX1 = int16_t(b.x1 - 1);
    b.outerY1 = int16_t(b.y1 - 1);
    bar(b.x0, b.y0, b.outerX1, b.outerY1);
  } else {
    // No kind of face: nothing of the button is drawn, as on RIPterm.
    drawing.restore();
    return;
  }
  // The edge effects go round the face.
  int16_t &ox0 = b.outerX0, &oy0 = b.outerY0, &ox1 = b.outerX1, &oy1 = b.outerY1;
  int16_t x0 = ox0, y0 = oy0, x1 = ox1, y1 = oy1;
  if (flags & kFlagBevel) {
    // A bevel of width 0 is one pixel wide on RIPterm.
    int16_t i = 0;
    do {
      --ox0, --oy0, ++ox1, ++oy1;
      colorLine(bright, ox0, oy1, ox0, oy0);
      line(ox0, oy0, ox1, oy0);
      colorLine(dark, ox1, oy0, ox1, oy1);
      line(ox1, oy1, ox0, oy1);
    } while (++i < s[kStyleBevel]);
    colorLine(corner, x0 - 1, y0 - 1, ox0, oy0);
    line(x1 + 1, y0 - 1, ox1, oy0);
    line(x1 + 1, y1 + 1, ox1, oy1);
    line(x0 - 1, y1 + 1, ox0, oy1);
  }
  if (flags & kFlagChisel) {
    int16_t h = int16_t(y1 - y0 + 1), dy = 0;
    for (const ChiselInset& c : kChisel)
      if (h <= c.maxHeight) {
        dx = c.dx;
        dy = c.dy;
        break;
      }
    colorLine(dark, x0 + dx, y0 + dy, x1 - dx, y0 + dy);
    colorLine(bright, x1 - dx, y0 + dy + 1, x1 - dx, y1 - dy);
    line(x1 - dx, y1 - dy, x0 + dx + 1, y1 - dy);
    colorLine(dark, x0 + dx, y1 - dy, x0 + dx, y0 + dy + 1);
    colorLine(bright, x0 + dx + 1, y0 + dy + 1, x1 - dx - 1, y0 + dy + 1);
    colorLine(dark, x1 - dx - 1, y0 + dy + 2, x1 - dx - 1, y1 - dy - 1);
    line(x1 - dx - 2, y1 - dy - 1, x0 + dx + 2, y1 - dy - 1);
    colorLine(bright, x0 + dx + 1, y1 - dy - 1, x0 + dx + 1, y0 + dy + 2);
  }
  if (flags & kFlagRecess) {
    --ox0, --oy0, ++ox1, ++oy1;
    colorLine(shade(b, getBkColor()), ox0, oy1, ox0, oy0);
    line(ox0, oy0, ox1, oy0);
    line(ox1, oy0, ox1, oy1);
    line(ox1, oy1, ox0, oy1);
    // Then lit from below right, as on RIPterm.
    --ox0, --oy0, ++ox1, ++oy1;
    colorLine(dark, ox0, oy1, ox0, oy0);
    line(ox0, oy0, ox1, oy0);
    colorLine(bright, ox1, oy0, ox1, oy1);
    line(ox1, oy1, ox0, oy1);
    putPixel(ox0, oy0, corner);
    putPixel(ox1, oy0, corner);
    putPixel(ox1, oy1, corner);
    putPixel(ox0, oy1, corner);
  }
  if (flags & kFlagSunken) {
    colorLine(dark, x0, y0, x1, y0);
    colorLine(bright, x1, y0 + 1, x1, y1);
    line(x1 - 1, y1, x0 + 1, y1);
    colorLine(dark, x0, y1, x0, y0 + 1);
    putPixel(x0, y0, corner);
    putPixel(x1, y0, corner);
    putPixel(x1, y1, corner);
    putPixel(x0, y1, corner);
  }

  if (flags & kFlagToClipboard) {
    unsigned size = imageSize(b.outerX0, b.outerY0, b.outerX1, b.outerY1);
    std::unique_ptr<uint8_t[]> image(size == 0xFFFF ? nullptr : new (std::nothrow) uint8_t[size]);
    if (image) {
      getImage(b.outerX0, b.outerY0, b.outerX1, b.outerY1, image.get(), size);
      clipboard.set(uint16_t(size), image.get());
    }
  }

  if (b.label[0] != '\0') drawLabel(b, dx);
  drawing.restore();
}

void RIPEMULATORCLASS::drawLabel(RipButton& b, int16_t dx) {
  const int16_t* s = b.style;
  uint16_t flags = uint16_t(s[kStyleFlags]), flags2 = uint16_t(s[kStyleFlags2]);
  int16_t orient = s[kStyleOrient];
  if (orient < 0 || orient > 4) return;

  // An entry-less font or size takes the library's own height.
  int16_t font = drawing.textFont, size = drawing.charSize;
  int labelHeight = font >= 0 && font <= 10 && size >= 1 && size <= 10 ? kLabelHeight[font][size - 1]
                                                                       : textHeight(b.label);
  LabelText t;
  int x, y;
  // RIPterm's places, which the shadow and underline follow: a centred
  // label at the middle of x0 + x1 less half its width, a left-aligned one
  // from one pixel before the edge, a right-aligned one ending on it.
  auto alignedText = [&](int left, int right, int centre) {
    if (flags2 & kFlags2Left) {
      spaced(t, " ", b.label, "");
      x = left - 2;
    } else if (flags2 & kFlags2Right) {
      spaced(t, "", b.label, " ");
      x = right - textWidth(t);
    } else {
      spaced(t, "", b.label, "");
      x = centre - textWidth(t) / 2 - 1;
    }
  };
  int centreX = (b.x0 + b.x1) / 2;
  // The vertical adjustment lifts a label beside or inside the button by a
  // pixel (BUTTONS "+Adj Vert" on y 82-101: its label's top on y 87, that of
  // "-Adj Vert" on y 118-137 on y 124).
  int middleY = (b.y1 - b.y0 + 1) / 2 + b.y0 - labelHeight / 2 - (flags & kFlagAdjustVertical ? 1 : 0);
  switch (orient) {
    case 0:
    case 4:
      alignedText(b.outerX0, b.outerX1, centreX);
      y = orient == 0 ? b.outerY0 - textHeight(b.label) - 5 : b.outerY1 + 1;
      setTextJustify(LEFT_TEXT, TOP_TEXT);
      break;
    case 1:
      spaced(t, "", b.label, " ");
      x = b.outerX0 - textWidth(t);
      y = middleY;
      setTextJustify(LEFT_TEXT, CENTER_TEXT);
      break;
    case 2:
      alignedText(b.x0 + dx, b.x1 - dx, centreX);
      y = middleY;
      setTextJustify(LEFT_TEXT, CENTER_TEXT);
      break;
    default:
      spaced(t, " ", b.label, "  ");
      x = b.outerX1;
      y = middleY;
      setTextJustify(LEFT_TEXT, CENTER_TEXT);
      break;
  }

  // RIPterm hangs a stroked label's capitals from its point, beside and
  // inside the button too (BUTTONS, font 1 size 2: "Below" under a button
  // whose bevel ends on y 310 has its cap line on y 312, "Left" beside one
  // of (314,226)-(386,262) on y 237).
  if (drawing.textFont != DEFAULT_FONT) {
    y -= textHeight(t) - labelHeight;
    setTextJustify(LEFT_TEXT, TOP_TEXT);
  }

  int k = int(std::strlen(t));
  if ((flags & kFlagUnderline) || (flags2 & kFlags2HotColor))
    for (int i = 0; t[i]; ++i)
      if (upper(uint8_t(t[i])) == upper(b.hotkey)) {
        k = i;
        break;
      }
  bool match = t[k] != '\0';
  char before[90];
  std::memcpy(before, t, size_t(k));
  before[k] = '\0';
  int hotX = textWidth(before);

  // A selected button's label and shadow are complemented with its face.
  if (flags & kFlagShadow) {
    setColor(shade(b, s[kStyleShadow]));
    outTextXY(x + 2, y + 2, t);
    if ((flags & kFlagUnderline) && match) outTextXY(x + 2 + hotX, y + 4, "_");
  }
  setColor(shade(b, s[kStyleLabel]));
  outTextXY(x + 1, y + 1, t);
  setColor(s[kStyleUnderline]);
  if ((flags & kFlagUnderline) && match) outTextXY(x + 1 + hotX, y + 3, "_");
  if ((flags2 & kFlags2HotColor) && match) {
    char one[2] = {t[k], '\0'};
    outTextXY(x + 1 + hotX, y + 1, one);
  }
}
