// Image size, get and put in every mode, the EGA layout, and the bounds.
#include <gtest/gtest.h>

#include <vector>

#include "pc/graphics_canvas.h"

namespace {

// A canvas whose pixel (x, y) is (x + 3 * y) mod 16.
pc::Canvas gradient(int w, int h) {
  pc::Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.putPixel(x, y, (x + 3 * y) % 16);
  return c;
}

std::vector<uint8_t> grab(pc::Canvas& c, int l, int t, int r, int b) {
  std::vector<uint8_t> image(c.imageSize(l, t, r, b));
  c.getImage(l, t, r, b, image.data(), image.size());
  return image;
}

TEST(GraphicsImage, SizeIsFourPlaneRowsPerLinePlusSixBytes) {
  pc::Canvas c(8, 8);
  struct Case {
    int l, t, r, b;
    unsigned size;
  } cases[] = {
      {0, 0, 0, 0, 4 * 1 * 1 + 6},
      {0, 0, 7, 0, 4 * 1 * 1 + 6},
      {0, 0, 8, 0, 4 * 1 * 2 + 6},
      {10, 5, 0, 0, 4 * 6 * 2 + 6},  // corners in either order
      {0, 0, 79, 99, 4 * 100 * 10 + 6},
      {0, 0, 16383, 0, 4 * 2048 + 6},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.imageSize(k.l, k.t, k.r, k.b), k.size);
    EXPECT_EQ(c.result(), grOk);
  }
}

TEST(GraphicsImage, SizeFailsAtSixtyFourKilobytes) {
  pc::Canvas c(8, 8);
  // 4 * 2047 * 8 + 6 = 65510 fits; one more line does not.
  EXPECT_EQ(c.imageSize(0, 0, 63, 2046), 65510u);
  EXPECT_EQ(c.imageSize(0, 0, 63, 2047), 0xFFFFu);
  EXPECT_EQ(c.result(), grError);
  // Wide enough for its bytes, too wide for the header word.
  EXPECT_EQ(c.imageSize(0, 0, 65536, 0), 0xFFFFu);
  EXPECT_EQ(c.result(), grError);
}

TEST(GraphicsImage, LayoutIsTheHeaderThenPlaneThreeFirst) {
  pc::Canvas c(16, 2);
  c.putPixel(0, 0, 8);   // plane 3
  c.putPixel(1, 0, 1);   // plane 0
  c.putPixel(9, 1, 6);   // planes 1 and 2
  std::vector<uint8_t> image = grab(c, 0, 0, 9, 1);
  ASSERT_EQ(image.size(), 4u * 2 * 2 + 6);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 4), (std::vector<uint8_t>{9, 0, 1, 0}));
  // Line 0: planes 3, 2, 1, 0 of two bytes each.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 12),
            (std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0, 0x40, 0}));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 12, image.begin() + 20),
            (std::vector<uint8_t>{0, 0, 0, 0x40, 0, 0x40, 0, 0}));
}

TEST(GraphicsImage, EveryRectangleReadsAsItsPixelsBitByBit) {
  pc::Canvas c = gradient(40, 6);
  // Whole bytes on the screen (one and several per line, one and several
  // lines, as a text cursor's row), and partial bytes or edges past the screen.
  struct Case {
    int l, t, r, b;
  } cases[] = {{8, 5, 15, 5},  {0, 0, 7, 0},   {16, 1, 39, 4}, {3, 2, 10, 2}, {32, 0, 39, 5},
               {-8, 1, 7, 1}, {32, 4, 47, 6}, {5, 0, 5, 0},   {0, 3, 16, 3}, {-3, -2, 2, 1}};
  for (const Case& k : cases) {
    std::vector<uint8_t> image = grab(c, k.l, k.t, k.r, k.b);
    int w = k.r - k.l + 1, h = k.b - k.t + 1, rowBytes = (w + 7) / 8;
    std::vector<uint8_t> want(size_t(4 * h * rowBytes + 6));
    want[0] = uint8_t(w - 1);
    want[2] = uint8_t(h - 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int colour = c.getPixel(k.l + x, k.t + y);  // 0 off the screen
        for (int plane = 0; plane < 4; ++plane)
          if ((colour >> plane) & 1) want[size_t(4 + (4 * y + 3 - plane) * rowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
      }
    EXPECT_EQ(image, want) << k.l << "," << k.t << " to " << k.r << "," << k.b;
  }
}

TEST(GraphicsImage, RoundTripsThroughGetAndPutInEveryMode) {
  pc::Canvas source = gradient(24, 10);
  // Widths with partial bytes, whole bytes at other offsets, puts clipped at
  // the left and the top.
  struct Case {
    int left, top, right, bottom, x, y;
  } cases[] = {{3, 2, 19, 8, 2, 1}, {0, 0, 23, 9, 0, 0}, {1, 1, 16, 7, -3, 2}, {8, 3, 15, 9, 9, -2}};
  for (const Case& k : cases) {
    std::vector<uint8_t> image = grab(source, k.left, k.top, k.right, k.bottom);
    int w = k.right - k.left + 1, h = k.bottom - k.top + 1;
    for (int mode : {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT}) {
      pc::Canvas c(24, 10);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x) c.putPixel(x, y, (5 * x + y) % 16);
      pc::Canvas before = c;
      c.putImage(k.x, k.y, image.data(), image.size(), mode);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x) {
          int old = before.getPixel(x, y);
          bool inside = x >= k.x && x < k.x + w && y >= k.y && y < k.y + h;
          int s = source.getPixel(x - k.x + k.left, y - k.y + k.top);
          int want = !inside            ? old
                     : mode == COPY_PUT ? s
                     : mode == XOR_PUT  ? (old ^ s)
                     : mode == OR_PUT   ? (old | s)
                     : mode == AND_PUT  ? (old & s)
                                        : (~s & 15);
          ASSERT_EQ(c.getPixel(x, y), want) << "case " << k.left << "," << k.x << " mode " << mode << " at "
                                            << x << "," << y;
        }
    }
  }
}

TEST(GraphicsImage, XorPutTwiceRestores) {
  pc::Canvas c = gradient(20, 10);
  pc::Canvas before = c;
  std::vector<uint8_t> image = grab(c, 0, 0, 12, 6);
  c.putImage(5, 2, image.data(), image.size(), XOR_PUT);
  c.putImage(5, 2, image.data(), image.size(), XOR_PUT);
  EXPECT_EQ(std::vector<uint8_t>(c.pixels(), c.pixels() + 200),
            std::vector<uint8_t>(before.pixels(), before.pixels() + 200));
}

TEST(GraphicsImage, PixelsOffTheScreenReadAsZeroAndAreNeverWritten) {
  pc::Canvas c = gradient(8, 4);
  std::vector<uint8_t> image = grab(c, -4, -2, 11, 5);  // past every edge
  pc::Canvas copy(16, 8);
  copy.putImage(0, 0, image.data(), image.size(), COPY_PUT);
  EXPECT_EQ(copy.getPixel(3, 1), 0);
  EXPECT_EQ(copy.getPixel(4, 2), c.getPixel(0, 0));
  EXPECT_EQ(copy.getPixel(11, 5), c.getPixel(7, 3));
  EXPECT_EQ(copy.getPixel(12, 6), 0);
  // Put back so that most of it falls off the screen.
  pc::Canvas small(8, 4);
  small.putImage(-10, -3, image.data(), image.size(), COPY_PUT);
  small.putImage(5, 2, image.data(), image.size(), COPY_PUT);
  EXPECT_EQ(small.getPixel(7, 3), 0);  // image pixel (2, 1): off the source screen
}

TEST(GraphicsImage, PutIsClippedToTheViewport) {
  pc::Canvas c(10, 10);
  pc::Canvas full = gradient(10, 10);
  std::vector<uint8_t> image = grab(full, 0, 0, 9, 9);
  c.setViewport(2, 2, 5, 5, true);
  c.putImage(-2, -2, image.data(), image.size(), COPY_PUT);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
      EXPECT_EQ(c.pixels()[y * 10 + x], inside ? full.getPixel(x, y) : 0) << x << "," << y;
    }
}

TEST(GraphicsImage, ImagesThatClaimMoreThanTheirBytesAreRefused) {
  pc::Canvas c(16, 16);
  std::vector<uint8_t> image = grab(c, 0, 0, 15, 15);
  image[2] = 0xFF;  // height 256 in a buffer made for 16
  image[3] = 0;
  c.putImage(0, 0, image.data(), image.size(), COPY_PUT);
  EXPECT_EQ(c.result(), grError);
  c.putImage(0, 0, image.data(), 3, COPY_PUT);
  EXPECT_EQ(c.result(), grError);
  std::vector<uint8_t> ok = grab(c, 0, 0, 3, 3);
  c.putImage(0, 0, ok.data(), ok.size(), 5);  // no such mode
  EXPECT_EQ(c.result(), grError);
  c.putImage(0, 0, ok.data(), ok.size() - 2, COPY_PUT);  // the spare bytes are not needed
  EXPECT_EQ(c.result(), grOk);
}

TEST(GraphicsImage, GetIsRefusedWhenTheBufferIsTooSmall) {
  pc::Canvas c = gradient(8, 8);
  std::vector<uint8_t> image(c.imageSize(0, 0, 7, 7) - 1, 0xAA);
  c.getImage(0, 0, 7, 7, image.data(), image.size());
  EXPECT_EQ(c.result(), grError);
  for (uint8_t b : image) EXPECT_EQ(b, 0xAA);
}

}  // namespace
