// A sheet of shapes, fills, line styles and fonts, compared pixel byte for
// pixel byte with tests/golden/pc_graphics_sheet.png (looked at by eye when it
// was made). REZADI_UPDATE_GOLDEN=1 writes the file anew instead.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/snapshot.h"
#include "pc/graphics_canvas.h"

namespace {

// tests/unit/ -> tests/golden/
const std::string kGolden = std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/unit/")) +
                            "/golden/pc_graphics_sheet.png";

void drawSheet(pc::Canvas& c) {
  c.setBkColor(0);
  // Line styles 0-4, thin and thick, and one in XOR over a bar.
  for (int style = 0; style <= 4; ++style) {
    c.setColor(9 + style);
    c.setLineStyle(style, 0x5A0F, NORM_WIDTH);
    c.line(10, 10 + 8 * style, 150, 10 + 8 * style);
    c.setLineStyle(style, 0x5A0F, THICK_WIDTH);
    c.line(10, 60 + 8 * style, 150, 70 + 8 * style);
  }
  c.setLineStyle(SOLID_LINE, 0, NORM_WIDTH);
  // The twelve fills and a user pattern.
  for (int p = 0; p <= 12; ++p) {
    const uint8_t user[8] = {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
    if (p < 12)
      c.setFillStyle(p, 1 + p);
    else
      c.setFillPattern(user, 14);
    c.setBkColor(p % 2 ? 8 : 0);
    c.bar(170 + 36 * p, 10, 200 + 36 * p, 50);
    c.setColor(15);
    c.rectangle(170 + 36 * p, 10, 200 + 36 * p, 50);
  }
  c.setBkColor(0);
  // Curves and filled shapes.
  c.setColor(14);
  c.circle(60, 150, 40);
  c.arc(60, 150, 45, 270, 30);
  c.setFillStyle(SLASH_FILL, 12);
  c.pieSlice(170, 150, 30, 300, 45);
  c.setFillStyle(HATCH_FILL, 10);
  c.sector(280, 150, 200, 90, 50, 30);
  c.setFillStyle(SOLID_FILL, 5);
  c.fillEllipse(390, 150, 45, 25);
  c.setColor(11);
  c.ellipse(500, 150, 0, 180, 60, 35);
  int star[] = {560, 110, 575, 180, 520, 130, 600, 130, 545, 180};
  c.setFillStyle(INTERLEAVE_FILL, 13);
  c.fillPoly(5, star);
  int zigzag[] = {10, 200, 40, 230, 70, 200, 100, 230, 130, 200};
  c.drawPoly(5, zigzag);
  // A flood fill bounded by a circle, and XOR over it.
  c.setColor(4);
  c.circle(190, 215, 22);
  c.setFillStyle(CLOSE_DOT_FILL, 6);
  c.floodFill(190, 215, 4);
  c.setWriteMode(XOR_PUT);
  c.setColor(15);
  c.line(160, 195, 220, 235);
  c.rectangle(165, 200, 215, 230);
  c.setWriteMode(COPY_PUT);
  // Every font, two to a row: the bitmap font at size 1, small at 6, the
  // others at 1.
  int y = 190;
  for (int font = 0; font <= 10; font += 2) {
    int rowHeight = 0;
    for (int f = font; f <= std::min(font + 1, 10); ++f) {
      c.setColor(f == 0 ? 15 : 1 + f);
      c.setTextStyle(f, HORIZ_DIR, f == SMALL_FONT ? 6 : 1);
      c.outTextXY(230 + (f - font) * 180, y, "RIPscrip 1.54 Ag");
      rowHeight = std::max(rowHeight, c.textHeight("Ag"));
    }
    y += rowHeight + 4;
  }
  c.setTextStyle(DEFAULT_FONT, HORIZ_DIR, 2);
  c.setColor(7);
  c.outTextXY(10, 250, "\x01\x03\xB0\xB1\xB2\xDB\xC9\xCD\xBB \x9B\x9D\xAF");
  c.setTextStyle(DEFAULT_FONT, VERT_DIR, 1);
  c.outTextXY(150, 280, "upwards");
  c.setTextStyle(TRIPLEX_FONT, VERT_DIR, 3);
  c.setTextJustify(CENTER_TEXT, CENTER_TEXT);
  c.outTextXY(608, 15, "Centred");
  // The viewport clips.
  c.setViewport(20, 290, 120, 340, true);
  c.setFillStyle(WIDE_DOT_FILL, 15);
  c.fillEllipse(50, 25, 90, 40);
}

pc::ScreenView view(const pc::Canvas& c) {
  pc::ScreenView v;
  v.graphics = true;
  v.pixels = c.pixels();
  v.palette = c.rgbPalette();
  return v;
}

bool readPng(const std::string& path, host::Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

TEST(GraphicsGolden, TheSheetLooksAsItDidWhenCheckedByEye) {
  pc::Canvas c(640, 350);
  drawSheet(c);
  host::Picture drawn = host::renderScreen(view(c));
  ASSERT_EQ(drawn.width, 640);
  ASSERT_EQ(drawn.height, 350);
  if (std::getenv("REZADI_UPDATE_GOLDEN")) {
    ASSERT_TRUE(host::writePng(drawn, kGolden));
    return;
  }
  host::Picture golden;
  ASSERT_TRUE(readPng(kGolden, golden)) << kGolden;
  EXPECT_EQ(golden.width, 640);
  EXPECT_EQ(golden.height, 350);
  EXPECT_TRUE(golden.rgb == drawn.rgb) << "the sheet differs from " << kGolden;
}

TEST(GraphicsGolden, AWrittenSnapshotReadsBackTheSame) {
  pc::Canvas c(640, 350);
  drawSheet(c);
  host::Picture drawn = host::renderScreen(view(c));
  std::string path = testing::TempDir() + "/snapshot.png";
  ASSERT_TRUE(host::writePng(drawn, path));
  host::Picture back;
  ASSERT_TRUE(readPng(path, back));
  EXPECT_TRUE(back.rgb == drawn.rgb);
  std::remove(path.c_str());
}

class CountingConsole : public pc::Console {
 public:
  void present(const pc::ScreenView&) override { ++presents; }
  bool readKey(uint16_t& key) override {
    key = 0x4400;
    return true;
  }
  int presents = 0;
};

TEST(GraphicsGolden, ASnapshotIsWrittenAtThePresentAfterARequestOnly) {
  auto counting = std::make_unique<CountingConsole>();
  CountingConsole* inner = counting.get();
  std::string path = testing::TempDir() + "/requested.png";
  std::remove(path.c_str());
  auto console = host::withSnapshots(std::move(counting), path);
  pc::Canvas c(640, 350);
  drawSheet(c);
  console->present(view(c));
  EXPECT_NE(std::remove(path.c_str()), 0);  // nothing asked for yet
  host::requestSnapshot();
  console->present(view(c));
  host::Picture back;
  ASSERT_TRUE(readPng(path, back));
  EXPECT_TRUE(back.rgb == host::renderScreen(view(c)).rgb);
  std::remove(path.c_str());
  console->present(view(c));
  EXPECT_NE(std::remove(path.c_str()), 0);  // one request, one picture
  EXPECT_EQ(inner->presents, 3);
  uint16_t key = 0;
  EXPECT_TRUE(console->readKey(key));
  EXPECT_EQ(key, 0x4400);
}

TEST(GraphicsGolden, TextModeShowsTheGlyphsColoursAndCursor) {
  std::vector<uint8_t> text(4000, 0);
  text[0] = 0xDB;  // a full block, light red on blue
  text[1] = 0x1C;
  text[2 * 81] = 'A';  // row 2, column 2: black on grey, blinking
  text[2 * 81 + 1] = 0xF0;
  text[3999] = 0x07;  // the cursor takes the cell's foreground colour
  pc::ScreenView v;
  v.text = text.data();
  v.cursorRow = 25;
  v.cursorCol = 80;
  host::Picture p = host::renderScreen(v);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  auto at = [&](int x, int y) {
    const uint8_t* c = &p.rgb[(size_t(y) * 640 + x) * 3];
    return uint32_t(c[0] << 16 | c[1] << 8 | c[2]);
  };
  EXPECT_EQ(at(0, 0), 0xFF5555u);
  EXPECT_EQ(at(7, 15), 0xFF5555u);
  EXPECT_EQ(at(8, 0), 0x000000u);
  EXPECT_EQ(at(8, 16), 0xAAAAAAu);  // blinking: the background without its bright bit
  EXPECT_EQ(at(639, 399), 0xAAAAAAu);  // the cursor, scan lines 6-7 of 8: 12-15 of 16
  EXPECT_EQ(at(639, 396), 0xAAAAAAu);
  EXPECT_EQ(at(639, 395), 0x000000u);
}

}  // namespace
