// The clipboard, icon files and copies of screen rows.
#include "tests/unit/rip_fixture.h"

namespace {

using riptest::b36;
using riptest::pixel;
using riptest::RipTest;

namespace fs = std::filesystem;

fs::path icons() { return fs::path(riptest::cDrive) / "ICONS"; }

// The clipboard part alone: what it keeps, and the icon paths it allows.
TEST(RipClipboardPart, KeepsACopy) {
  RipClipboard c;
  uint8_t image[6] = {1, 0, 1, 0, 9, 9};
  c.set(sizeof image, image);
  // Changed after set(), so the 9 read back can only come from the clipboard's own copy.
  image[4] = 0;
  ASSERT_NE(c.image(), nullptr);
  EXPECT_EQ(c.size(), 6);
  EXPECT_EQ(c.image()[4], 9);
  c.set(0, image);  // an empty image empties the clipboard
  EXPECT_EQ(c.image(), nullptr);
  EXPECT_EQ(c.size(), 0);
}

TEST(RipClipboardPart, IconPaths) {
  RipClipboard c;
  char path[256];
  // With the 9 characters of "C:\ICONS\" and 4 of the extension this makes 263, too many for the
  // 256-byte buffer.
  const std::string longName(250, 'X');
  struct Case {
    // A null path marks a name that must be refused. The buffer is compared only after a success.
    const char *cwd, *name, *extension, *path;
  } cases[] = {
      {"C:\\BBS", "STOP", ".ICN", "C:\\BBS\\ICONS\\STOP.ICN"},
      {"C:\\", "STOP.ICN", ".ICN", "C:\\ICONS\\STOP.ICN"},  // the extension is not doubled
      {"C:\\", "STOP", ".HIC", "C:\\ICONS\\STOP.HIC"},
      {"C:\\", "..\\STOP", ".ICN", nullptr},
      {"C:\\", "D:STOP", ".ICN", nullptr},
      {"C:\\", longName.c_str(), ".ICN", nullptr},  // longer than a path
  };
  for (const Case& k : cases) {
    c.setIconDirectory(k.cwd);
    bool ok = c.iconPath(path, k.name, k.extension);
    EXPECT_EQ(ok, k.path != nullptr) << k.name;
    if (ok && k.path) {
      EXPECT_STREQ(path, k.path) << k.name;
    }
  }
}

class RipClipboardTest : public RipTest {
 protected:
  void SetUp() override {
    RipTest::SetUp();
    // directory_iterator throws on a missing directory, so ICONS has to exist by now. Icons left
    // by an earlier test would upset the checks for an empty directory.
    for (const auto& f : fs::directory_iterator(icons())) fs::remove(f.path());
    // A small picture: a red square with a white pixel in its corner.
    rip("!|S0104|B0A0A1313|c0F|X0A0A");
  }
  // Compares the block, corners included, with the one dx, dy away on the same screen.
  bool sameBlock(int x0, int y0, int x1, int y1, int dx, int dy) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (pixel(x, y) != pixel(x + dx, y + dy)) return false;
    return true;
  }
};

TEST_F(RipClipboardTest, CopyAndPaste) {
  // Coordinates are base 36: 0A is 10, 13 is 39 and 50 is 180. The 30 x 30 block from (10,10)
  // therefore lands 170 pixels further right and down.
  rip("!|1C0A0A13130|1P5050000");
  EXPECT_TRUE(sameBlock(10, 10, 39, 39, 170, 170));
  ASSERT_NE(state().clipImage(), nullptr);
  EXPECT_EQ(state().clipImage()[0], 29);  // width - 1
  EXPECT_EQ(state().clipImage()[2], 29);
  std::vector<uint8_t> before(pc::graphicsPixels(), pc::graphicsPixels() + 640 * 350);
  // Mode 01 combines by exclusive or, so pasting twice at (5,5), partly over the red square, must
  // restore every pixel.
  rip("!|1P05050100|1P05050100");
  for (int i = 0; i < 640 * 350; ++i)
    ASSERT_EQ(before[size_t(i)], pc::graphicsPixels()[i]) << i % 640 << "," << i / 640;
}

TEST_F(RipClipboardTest, WriteThenLoadAnIcon) {
  rip("!|1C0A0A13130|1W0SQUARE");
  ASSERT_TRUE(fs::exists(icons() / "SQUARE.ICN"));
  EXPECT_EQ(fs::file_size(icons() / "SQUARE.ICN"), state().clipSize());
  // The reset empties the clipboard, and a load with the clipboard digit 0 leaves it empty. The
  // later load with digit 1 fills it.
  rip("!|*|1I5050000" "00SQUARE");
  EXPECT_EQ(pixel(180, 180), 15);
  EXPECT_EQ(pixel(181, 181), 4);
  EXPECT_EQ(state().clipImage(), nullptr);
  rip("!|1I0000001" "00SQUARE.ICN");
  ASSERT_NE(state().clipImage(), nullptr);
  EXPECT_EQ(state().clipSize(), fs::file_size(icons() / "SQUARE.ICN"));
}

TEST_F(RipClipboardTest, ExtensionRule) {
  // The extension is added unless ".ICN" in capitals already appears somewhere in the name:
  // "lower.icn" gets a second one, "MID.ICN.BAK" gets none.
  rip("!|1C0A0A13130|1W0PLAIN|1W0WITH.ICN|1W0lower.icn|1W0MID.ICN.BAK");
  EXPECT_TRUE(fs::exists(icons() / "PLAIN.ICN"));
  EXPECT_TRUE(fs::exists(icons() / "WITH.ICN"));
  EXPECT_TRUE(fs::exists(icons() / "lower.icn.ICN"));
  EXPECT_TRUE(fs::exists(icons() / "MID.ICN.BAK"));
  EXPECT_FALSE(fs::exists(icons() / "WITH.ICN.ICN"));
}

TEST_F(RipClipboardTest, NamesOutsideTheIconDirectoryAreRefused) {
  // Each four backslashes here are two in the command, which RIP reads as one escaped backslash.
  rip("!|1C0A0A13130|1W0..\\\\EVIL|1W0C:EVIL|1W0/tmp/EVIL");
  EXPECT_FALSE(fs::exists(fs::path(riptest::cDrive) / "EVIL.ICN"));
  EXPECT_TRUE(fs::is_empty(icons()));
  // A good icon one directory up is out of reach.
  rip("!|1W0SQUARE");
  // A valid icon now sits one level up, so a black corner means the name was refused. Had it
  // loaded at (0,0), its white corner pixel would show there.
  fs::rename(icons() / "SQUARE.ICN", fs::path(riptest::cDrive) / "OUT.ICN");
  rip("!|*|1I0000000" "00..\\\\OUT");
  EXPECT_EQ(pixel(0, 0), 0);
  rip("!|1I0000000" "00C:\\\\OUT");
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(RipClipboardTest, EmptyClipboardDoesNothing) {
  rip("!|*");
  rip("!|1P0000000|1W0NOTHING");
  EXPECT_TRUE(fs::is_empty(icons()));
  // An empty string means that the screen equals the untouched reference canvas.
  EXPECT_EQ(riptest::firstDifference(riptest::referenceCanvas()), "");
}

TEST_F(RipClipboardTest, MissingIconDrawsNothing) {
  rip("!|*|1I0000000" "00NOSUCH");
  EXPECT_EQ(riptest::firstDifference(riptest::referenceCanvas()), "");
}

TEST_F(RipClipboardTest, CopyRows) {
  rip("!|S010E|B0A0A1G13|X0A0A");  // yellow to x 52, white at (10, 10)
  // Rows 10-19 to 100: ten rows, columns 13-50 rounded out to 8-56.
  rip("!|1G" + b36(13) + b36(10) + b36(50) + b36(19) + "00" + b36(100));
  for (int y = 0; y < 10; ++y)
    for (int x = 8; x <= 56; ++x) EXPECT_EQ(pixel(x, 100 + y), pixel(x, 10 + y)) << x << "," << y;
  EXPECT_EQ(pixel(10, 100), 15);
  EXPECT_EQ(pixel(52, 100), 14);
  // Ten rows from 100 end at 109, so row 110 stays black.
  EXPECT_EQ(pixel(10, 110), 0);
  // The target row plus the row count must stay below 350: 340 + 10 is refused as a whole, not
  // clipped, while 339 + 10 is copied.
  rip("!|1G" + b36(13) + b36(10) + b36(50) + b36(19) + "00" + b36(340));
  EXPECT_EQ(pixel(10, 340), 0);
  rip("!|1G" + b36(13) + b36(10) + b36(50) + b36(19) + "00" + b36(339));
  EXPECT_EQ(pixel(10, 339), 15);
}

TEST_F(RipClipboardTest, RowCopiesMayOverlap) {
  // Rows 10-39 go to 15-44, so rows 15-39 are both source and target. The white pixel moves from
  // row 10 to 15, the last red row from 39 to 44, and row 45 stays black.
  rip("!|1G" + b36(0) + b36(10) + b36(39) + b36(39) + "00" + b36(15));
  EXPECT_EQ(pixel(10, 15), 15);
  EXPECT_EQ(pixel(20, 44), 4);
  EXPECT_EQ(pixel(20, 45), 0);
}

}  // namespace
