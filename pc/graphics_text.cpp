// Text in the 8 x 8 bitmap font and the stroked fonts, both directions.
#include <algorithm>
#include <cstring>

#include "pc/graphics_canvas.h"
#include "pc/graphics_fonts.h"

namespace pc {
namespace {

// Stroked font scale by size 1-10, as a fraction of the size-4 box.
constexpr int kScale[11][2] = {{0, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                               {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

const fonts::StrokeGlyph* strokeGlyph(int font, unsigned char c) {
  if (c < 32 || c > 127) return nullptr;
  return &fonts::strokeFont(font).glyphs[c - 32];
}

// n size-4 pixels at the size, truncated as RIPterm's metrics are.
int64_t scaled(int size, int64_t n) { return n * kScale[size][0] / kScale[size][1]; }

// a / b to the nearest whole number, b > 0.
int64_t roundedDiv(int64_t a, int64_t b) {
  int64_t q = (2 * a + b) / (2 * b);
  return 2 * a + b < 0 && (2 * a + b) % (2 * b) != 0 ? q - 1 : q;
}

// Advance of one stroked glyph: its width in size-4 pixels, rounded, then
// scaled and truncated glyph by glyph.
int strokeAdvance(int font, int size, const fonts::StrokeGlyph& g) {
  int64_t units = (int64_t(g.right - g.left) * fonts::strokeFont(font).advancePerMille + 500) / 1000;
  return int(scaled(size, units));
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

// Stroked: from the text's top line to the baseline.
int Canvas::textHeight(const char*) const {
  if (font_ == DEFAULT_FONT) return 8 * charSize_;
  return int(scaled(charSize_, fonts::strokeFont(font_).base));
}

void Canvas::outText(const char* text) {
  outTextXY(cpX_, cpY_, text);
  if (justifyH_ == LEFT_TEXT && direction_ == HORIZ_DIR) cpX_ += textWidth(text);
}

// Text coordinates: u along the text, v down across it. Vertical text is
// turned a quarter counter-clockwise and runs up from the far end of its
// length below the point, as RIPterm draws it: its top line on the point's
// column for stroked fonts, the bitmap font's cells just left of it.
void Canvas::outTextXY(int x, int y, const char* text) {
  if (!text) return;
  int64_t w = textWidth(text), h = textHeight(text);
  bool vertical = direction_ == VERT_DIR;
  TextFrame frame{sx(x) - (vertical && font_ == DEFAULT_FONT ? h : 0), sy(y) + (vertical ? w - 1 : 0),
                  vertical};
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
    if (!frame.vertical && ax >= clip_.left && bx <= clip_.right && ay >= clip_.top && by <= clip_.bottom) {
      // Wholly inside the clip rectangle: straight into the pixels.
      for (int64_t gv = 0; gv < cell; ++gv) {
        uint8_t bits = glyph[gv / size];
        uint8_t* row = &pixels_[size_t((ay + gv) * width_ + ax)];
        for (int64_t gu = 0; bits && gu < cell; ++gu)
          if ((bits << (gu / size)) & 0x80) row[gu] = writeMode_ == XOR_PUT ? uint8_t(row[gu] ^ color_) : color_;
      }
      continue;
    }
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

// A glyph's points in its box: starting at the pen as RIPterm's letters do,
// Hershey units widened to RIPterm's widths, and hung from the top line so
// that the caps and the baseline fall where RIPterm's do at every size.
void Canvas::strokeText(const TextFrame& frame, int64_t u, int64_t v, const char* text) {
  const fonts::StrokeFont& font = fonts::strokeFont(font_);
  int64_t num = kScale[charSize_][0], den = kScale[charSize_][1];
  int64_t baseline = v + scaled(charSize_, font.base);
  int64_t unitsHigh = fonts::kStrokeBaseline - fonts::kStrokeCapTop;
  for (const char* p = text; *p; ++p) {
    const fonts::StrokeGlyph* g = strokeGlyph(font_, static_cast<unsigned char>(*p));
    if (!g) continue;
    int inkLeft = g->right;
    for (int i = 0; i < g->count; ++i) {
      const int8_t* vertex = &fonts::strokeVertices[2 * (g->first + i)];
      if (vertex[0] != fonts::kPenUp) inkLeft = std::min<int>(inkLeft, vertex[0]);
    }
    bool penDown = false;
    std::pair<int64_t, int64_t> last{};
    for (int i = 0; i < g->count; ++i) {
      const int8_t* vertex = &fonts::strokeVertices[2 * (g->first + i)];
      if (vertex[0] == fonts::kPenUp) {
        penDown = false;
        continue;
      }
      int64_t across = (vertex[0] - inkLeft) * int64_t(font.inkPerMille) * num;
      int64_t above = (fonts::kStrokeBaseline - vertex[1]) * int64_t(font.cap) * num;
      auto point = frame.at(u + roundedDiv(across, 1000 * den), baseline - above / (unitsHigh * den));
      if (penDown) thinLine(last.first, last.second, point.first, point.second, 0xFFFF);
      last = point;
      penDown = true;
    }
    u += strokeAdvance(font_, charSize_, *g);
  }
}

}  // namespace pc
