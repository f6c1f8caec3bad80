// Starting the emulator: its font file, its failures and what a failed start
// leaves for the exit routines.
#include <fstream>
#include <iterator>

#include "pc/runtime.h"
#include "tests/unit/rip_fixture.h"

namespace {

using riptest::RipTest;

const uint8_t kFont8x8[256 * 8] = {
#include "pc/fonts/cp437_8x8.inc"
};
const uint8_t kFont8x14[256 * 14] = {
#include "pc/fonts/cp437_8x14.inc"
};

std::vector<uint8_t> fontFile() {
  std::ifstream in(riptest::fontFile(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(RipFont, TablesComeFromTheConsoleFonts) {
  std::vector<uint8_t> f = fontFile();
  // After 89 leading bytes come five tables of 256 glyphs: 2048, 2048, 3584, 3584 and 7168 bytes,
  // 18432 in all, which gives the offsets used below.
  ASSERT_EQ(f.size(), 89u + 18432u);
  const uint8_t* g = f.data() + 89;
  for (int i = 0; i < 256 * 8; ++i) {
    ASSERT_EQ(g[i], kFont8x8[i]) << i;
    // 0xFE drops the rightmost column, so bit 1 is the last pixel of a 7-pixel cell.
    ASSERT_EQ(g[2048 + i], kFont8x8[i] & 0xFE) << i;
  }
  for (int i = 0; i < 256 * 14; ++i) {
    ASSERT_EQ(g[4096 + i], kFont8x14[i]) << i;
    ASSERT_EQ(g[7680 + i], kFont8x14[i] & 0xFE) << i;
    // Each wide row is two bytes, high byte first, with every source bit doubled: 0x81 must become
    // 0xC003.
    uint16_t wide = uint16_t(g[11264 + 2 * i] << 8 | g[11264 + 2 * i + 1]);
    for (int bit = 0; bit < 8; ++bit) {
      bool on = (kFont8x14[i] >> bit) & 1;
      ASSERT_EQ((wide >> (2 * bit)) & 3, on ? 3 : 0) << i;
    }
  }
}

// Box drawing joins across 7-pixel cells: a horizontal line reaches the
// new right edge.
TEST(RipFont, NarrowBoxDrawingJoins) {
  std::vector<uint8_t> f = fontFile();
  const uint8_t* narrow = f.data() + 89 + 7680;
  for (int c : {0xC4, 0xC5, 0xCD, 0xDB}) {
    bool reaches = false;
    for (int r = 0; r < 14; ++r) reaches = reaches || (narrow[c * 14 + r] & 0x02);
    EXPECT_TRUE(reaches) << c;
  }
}

TEST_F(RipTest, GlyphsAreReadFromOffset89) {
  std::vector<uint8_t> f = fontFile();
  EXPECT_EQ(std::memcmp(state().glyph(0, 'A'), f.data() + 89 + 'A' * 8, 8), 0);
  EXPECT_EQ(std::memcmp(state().glyph(4, 0xDB), f.data() + 89 + 11264 + 0xDB * 28, 28), 0);
  EXPECT_TRUE(pc::graphicsActive());
}

// rtAtExit is given a plain function with no argument, so the emulator reaches it through this
// pointer, which must be set before start fails.
RIPEMULATORCLASS* failing = nullptr;

// Prints its line only if putChar and shutdown both return on an emulator whose start failed;
// stderr is what EXPECT_EXIT matches.
void afterFailedStart() {
  failing->putChar('x');
  failing->shutdown();
  std::fputs("exit routines done\n", stderr);
}

// The child starts from an empty directory. The pattern also fixes the order: the exit routine's
// line has to come before the error message.
TEST(RipStartDeathTest, MissingFont) {
  riptest::bootOnce();
  EXPECT_EXIT(
      {
        std::filesystem::create_directories(std::filesystem::path(riptest::cDrive) / "EMPTY");
        dosChdir("C:\\EMPTY");
        failing = new RIPEMULATORCLASS;
        rtAtExit(afterFailedStart);
        failing->start();
      },
      ::testing::ExitedWithCode(1), "exit routines done(.|\n)*Unable to open VUZURA.FNT!");
}

// The adapter is changed inside the child, so later tests keep theirs.
TEST(RipStartDeathTest, NoGraphicsAdapter) {
  riptest::bootOnce();
  EXPECT_EXIT(
      {
        pc::options().adapter = pc::Adapter::cga;
        failing = new RIPEMULATORCLASS;
        rtAtExit(afterFailedStart);
        failing->start();
      },
      ::testing::ExitedWithCode(1), "Unable to initialize graphics mode!");
}

TEST_F(RipTest, ShutdownLeavesGraphics) {
  emu->shutdown();
  EXPECT_FALSE(pc::graphicsActive());
  emu->putChar('x');  // nothing after shutdown
  emu->start();
  EXPECT_TRUE(pc::graphicsActive());
}

}  // namespace
