// Text in the 8 x 8 bitmap font and the stroked fonts, both directions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/graphics_canvas.h"
#include "pc/graphics_fonts.h"

namespace pc {
namespace {

// Stroked font scale by size 1-10, as a fraction of the size-4 glyphs.
constexpr int kScale[11][2] = {{0, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                               {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

const fonts::StrokeGlyph* strokeGlyph(int font, unsigned char c) {
  if (c < 32 || c > 127) return nullptr;
  return &fonts::strokeFont(font).glyphs[c - 32];
}

// Advance of one stroked glyph in pixels, truncated like the total.
int strokeAdvance(int font, int size, const fonts::StrokeGlyph& g) {
  int64_t units = g.right - g.left;
  return int(units * fonts::strokeFont(font).capHeight * kScale[size][0] /
             (int64_t(fonts::kStrokeUnitsHigh) * kScale[size][1]));
}

}  // namespace

void Canvas::setTextStyle(int font, int direction, int charSize) {
  if (font < DEFAULT_FONT || font > BOLD_FONT || (direction != HORIZ_DIR && direction != VERT_DIR) ||
      charSize < 1 || charSize > 10) {
    refuse();
    return;
  }
  font_ = font;
  direction_ = direction;
  charSize_ = charSize;
}

void Canvas::setTextJustify(int horizontal, int vertical) {
  if (horizontal < LEFT_TEXT || horizontal > RIGHT_TEXT || vertical < BOTTOM_TEXT ||
      vertical > TOP_TEXT) {
    refuse();
    return;
  }
  justifyH_ = horizontal;
  justifyV_ = vertical;
}

int Canvas::textWidth(const char* text) const {
  if (!text) return 0;
  if (font_ == DEFAULT_FONT) return int(std::strlen(text)) * 8 * charSize_;
  int width = 0;
  for (const char* p = text; *p; ++p)
    if (auto g = strokeGlyph(font_, static_cast<unsigned char>(*p)))
      width += strokeAdvance(font_, charSize_, *g);
  return width;
}

int Canvas::textHeight(const char*) const {
  if (font_ == DEFAULT_FONT) return 8 * charSize_;
  return fonts::strokeFont(font_).capHeight * kScale[charSize_][0] / kScale[charSize_][1];
}

void Canvas::outText(const char* text) {
  outTextXY(cpX_, cpY_, text);
  if (justifyH_ == LEFT_TEXT && direction_ == HORIZ_DIR) cpX_ += textWidth(text);
}

// Text coordinates: u along the text, v down across it; vertical text is
// turned a quarter counter-clockwise, so it runs upwards.
void Canvas::outTextXY(int x, int y, const char* text) {
  if (!text) return;
  int64_t w = textWidth(text), h = textHeight(text);
  TextFrame frame{sx(x), sy(y), direction_ == VERT_DIR};
  int64_t u = justifyH_ == LEFT_TEXT ? 0 : justifyH_ == CENTER_TEXT ? -w / 2 : -w;
  int64_t v = justifyV_ == TOP_TEXT ? 0 : justifyV_ == CENTER_TEXT ? -h / 2 : -h;
  if (font_ == DEFAULT_FONT)
    bitmapText(frame, u, v, text);
  else
    strokeText(frame, u, v, text);
}

void Canvas::bitmapText(const TextFrame& frame, int64_t u, int64_t v, const char* text) {
  int64_t size = charSize_, cell = 8 * size;
  for (const char* p = text; *p; ++p, u += cell) {
    // Cells wholly outside the clip rectangle cost nothing.
    auto [ax, ay] = frame.at(u, v);
    auto [bx, by] = frame.at(u + cell - 1, v + cell - 1);
    if (std::max(ax, bx) < clip_.left || std::min(ax, bx) > clip_.right ||
        std::max(ay, by) < clip_.top || std::min(ay, by) > clip_.bottom)
      continue;
    const uint8_t* glyph = &fonts::cp437_8x8[static_cast<unsigned char>(*p) * 8];
    for (int64_t gv = 0; gv < cell; ++gv) {
      uint8_t bits = glyph[gv / size];
      for (int64_t gu = 0; gu < cell; ++gu) {
        if (!((bits << (gu / size)) & 0x80)) continue;
        auto [px, py] = frame.at(u + gu, v + gv);
        plotOutline(px, py);
      }
    }
  }
}

void Canvas::strokeText(const TextFrame& frame, int64_t u, int64_t v, const char* text) {
  const fonts::StrokeFont& font = fonts::strokeFont(font_);
  double k = double(font.capHeight) * kScale[charSize_][0] /
             (double(fonts::kStrokeUnitsHigh) * kScale[charSize_][1]);
  for (const char* p = text; *p; ++p) {
    const fonts::StrokeGlyph* g = strokeGlyph(font_, static_cast<unsigned char>(*p));
    if (!g) continue;
    bool penDown = false;
    std::pair<int64_t, int64_t> last{};
    for (int i = 0; i < g->count; ++i) {
      const int8_t* vertex = &fonts::strokeVertices[2 * (g->first + i)];
      if (vertex[0] == fonts::kPenUp) {
        penDown = false;
        continue;
      }
      auto point = frame.at(u + std::lround((vertex[0] - g->left) * k),
                            v + std::lround((vertex[1] - fonts::kStrokeCapTop) * k));
      if (penDown) thinLine(last.first, last.second, point.first, point.second, 0xFFFF);
      last = point;
      penDown = true;
    }
    u += strokeAdvance(font_, charSize_, *g);
  }
}

}  // namespace pc
