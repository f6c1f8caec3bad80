// The renderer behind the graphics library: a frame buffer of colour indexes
// with the library's drawing state. The machine has one of 640 x 350; tests
// make small ones. Every write goes through the clip rectangle, which never
// leaves the frame buffer, and every read is checked against its bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/graphics.h"
#include "pc/graphics_line.h"

namespace pc {

// EGA colour values of the 16 entries at power-on, which are also the text colours.
constexpr uint8_t kDefaultPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// An EGA colour value 0-63 as RGB: bits 0-2 blue, green, red at AAh, bits
// 3-5 the same at 55h.
void egaRgb(uint8_t value, uint8_t rgb[3]);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* pixels() const { return pixels_.data(); }
  uint8_t* pixels() { return pixels_.data(); }
  // Every setting back to the library's defaults; the pixels stay.
  void defaults();
  int result();  // the last status, then grOk

  // Viewport and position.
  void setViewport(int left, int top, int right, int bottom, bool clip);
  void clearViewport();
  void clearScreen();  // colour 0, defaults untouched
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  int x() const { return cpX_; }
  int y() const { return cpY_; }

  // Lines and outlines.
  void line(int x0, int y0, int x1, int y1);
  void rectangle(int left, int top, int right, int bottom);
  void circle(int x, int y, int radius);
  void arc(int x, int y, int startAngle, int endAngle, int radius);
  void ellipse(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
  void drawPoly(int numPoints, const int* points);

  // Filled shapes.
  void bar(int left, int top, int right, int bottom);
  void pieSlice(int x, int y, int startAngle, int endAngle, int radius);
  void sector(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
  void fillEllipse(int x, int y, int xRadius, int yRadius);
  void fillPoly(int numPoints, const int* points);
  void floodFill(int x, int y, int border);

  // Pixels, colours, palette.
  void putPixel(int x, int y, int color);
  int getPixel(int x, int y) const;
  void setColor(int color) { color_ = uint8_t(color & 15); }
  int color() const { return color_; }
  void setBkColor(int color) { bkColor_ = uint8_t(color & 15); }
  int bkColor() const { return bkColor_; }
  void setPalette(int entry, int value);
  void setAllPalette(const PALETTETYPE& palette);
  PALETTETYPE palette() const;
  const uint8_t (*rgbPalette() const)[3] { return rgb_; }

  // Styles.
  void setLineStyle(int style, unsigned pattern, int thickness);
  void setFillStyle(int pattern, int color);
  void setFillPattern(const uint8_t* pattern, int color);
  void setWriteMode(int mode);

  // Text.
  void setTextStyle(int font, int direction, int charSize);
  void setTextJustify(int horizontal, int vertical);
  void outText(const char* text);
  void outTextXY(int x, int y, const char* text);
  int textWidth(const char* text) const;
  int textHeight(const char* text) const;

  // Images.
  unsigned imageSize(int left, int top, int right, int bottom);
  void getImage(int left, int top, int right, int bottom, void* bitmap, size_t capacity);
  void putImage(int left, int top, const void* bitmap, size_t size, int mode);

 private:
  using Rect = LineBox;  // inclusive, screen pixels
  // A pixel outline in screen coordinates, free of repeats so XOR draws it once.
  using Points = std::vector<std::pair<int64_t, int64_t>>;

  // Screen coordinates of a viewport-relative point, kept wide so that no
  // parameter can overflow.
  int64_t sx(int x) const { return view_.left + x; }
  int64_t sy(int y) const { return view_.top + y; }
  bool inClip(int64_t x, int64_t y) const {
    return x >= clip_.left && x <= clip_.right && y >= clip_.top && y <= clip_.bottom;
  }
  void plot(int64_t x, int64_t y, uint8_t color, int mode);
  void plotOutline(int64_t x, int64_t y);  // colour and write mode
  // A run of pattern-filled pixels on one scan line, clipped.
  void fillSpan(int64_t y, int64_t x0, int64_t x1);
  uint8_t fillPixel(int64_t x, int64_t y) const;
  void styledLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void thinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t pattern);
  // Any thin line but a solid row, stepped pixel by pixel.
  [[gnu::noinline]] void steppedLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t pattern);
  // Curves (graphics_shapes.cpp).
  struct Angles;
  class Sweep;
  void plotPoints(Points& points);  // colour and write mode, XOR once a pixel
  void linePoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool thick, Points& out) const;
  void thinOutline(int64_t cx, int64_t cy, int64_t rx, int64_t ry, const Sweep* sweep,
                   Points& out) const;
  void wedgeRow(int64_t cx, int64_t py, int64_t v, int64_t rx, int64_t ry, const Angles& angles,
                int64_t w);
  void outlineShape(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius);
  void filledShape(int x, int y, int startAngle, int endAngle, int xRadius, int yRadius,
                   bool sector);
  // Where text is drawn: the origin, and whether u runs up instead of right.
  struct TextFrame {
    int64_t x, y;
    bool vertical;
    std::pair<int64_t, int64_t> at(int64_t u, int64_t v) const {
      return vertical ? std::pair{x + v, y - u} : std::pair{x + u, y + v};
    }
  };
  void bitmapText(const TextFrame& frame, int64_t u, int64_t v, const char* text);
  void strokeText(const TextFrame& frame, int64_t u, int64_t v, const char* text);
  void refuse() { result_ = grError; }

  int width_, height_;
  std::vector<uint8_t> pixels_;
  Rect view_{}, clip_{};
  bool clipOn_ = true;
  int cpX_ = 0, cpY_ = 0;
  uint8_t color_ = 15, bkColor_ = 0;
  int thickness_ = NORM_WIDTH;
  uint16_t linePattern_ = 0xFFFF;
  uint8_t fillColor_ = 15;
  uint8_t fillRows_[8] = {};
  int writeMode_ = COPY_PUT;
  int font_ = DEFAULT_FONT, direction_ = HORIZ_DIR, charSize_ = 1;
  int justifyH_ = LEFT_TEXT, justifyV_ = TOP_TEXT;
  uint8_t palette_[16] = {};
  uint8_t rgb_[16][3] = {};
  int result_ = grOk;
};

}  // namespace pc
