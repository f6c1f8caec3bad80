// The screen on a CGA and on a monochrome adapter. Each test boots its own
// machine in a child process, since the adapter is chosen before power-on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace {

void boot(pc::Adapter adapter) {
  pc::options().adapter = adapter;
  sim::bootMachine();
  pc::bootVideo();
  scrInit();
}

// Runs body on a fresh machine; its expectations decide the child's exit code.
template <class Body>
void onMachine(pc::Adapter adapter, Body body) {
  // A failed expectation is recorded only in the child's memory, so the exit code has to carry it
  // to the parent. _Exit skips exit routines and static destructors, and the empty pattern accepts
  // whatever went to stderr.
  EXPECT_EXIT(
      {
        boot(adapter);
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ScreenAdapterTest, CgaHasNoEgaAnswerAndItsRetraceBitsMove) {
  onMachine(pc::Adapter::cga, [] {
    REGS r{};
    // Function 12h with BL 10h asks an EGA BIOS for its configuration; a BIOS without it leaves BL
    // alone.
    r.h.ah = 0x12;
    r.h.bl = 0x10;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.bl, 0x10);
    int seen = 0;
    // Bits 0 and 3 of the status port mark retrace; gathering 16 reads shows that each was set at
    // least once.
    for (int i = 0; i < 16; ++i) seen |= inportb(0x3DA);
    EXPECT_EQ(seen & 0x09, 0x09);
    EXPECT_EQ(pc::cgaModeWrites().back(), 0x29);  // the BIOS programmed mode 3
  });
}

TEST(ScreenAdapterTest, CgaBlockOperationsBlankTheDisplayWhileTheyCopy) {
  onMachine(pc::Adapter::cga, [] {
    size_t before = pc::cgaModeWrites().size();
    scrFill(1, 1, 25, 80, 'x', 0x1F);
    std::vector<uint8_t> buffer(160);
    scrSave(1, 1, 1, 80, buffer.data());
    scrRestore(2, 1, 2, 80, buffer.data());
    scrMove(1, 1, 22, 80, 2, 1);
    std::vector<uint8_t> writes(pc::cgaModeWrites().begin() + long(before), pc::cgaModeWrites().end());
    // Bit 3 of the mode register turns the picture on: 0x25 has it clear and 0x29 set, so each of
    // the four calls blanks once and restores once.
    EXPECT_EQ(writes, (std::vector<uint8_t>{0x25, 0x29, 0x25, 0x29, 0x25, 0x29, 0x25, 0x29}));
    EXPECT_EQ(peekb(0xB800, 0), 'x');
    EXPECT_EQ(peekb(0xB800, 3999), 0x1F);
  });
}

TEST(ScreenAdapterTest, CgaCellWritesWaitForRetraceWithoutBlanking) {
  onMachine(pc::Adapter::cga, [] {
    size_t before = pc::cgaModeWrites().size();
    scrPutCell(3, 4, 'q', 0x4E);
    scrFill(24, 1, 24, 80, ' ', 0x70);
    size_t afterFill = pc::cgaModeWrites().size();
    scrPutString(24, 79, "abc");
    EXPECT_EQ(pc::cgaModeWrites().size(), afterFill);
    // The fill accounts for both new writes, one off and one on, so scrPutCell before it made
    // none.
    EXPECT_EQ(afterFill, before + 2);
    EXPECT_EQ(peekb(0xB800, 2 * 160 + 3 * 2), 'q');
    EXPECT_EQ(peekb(0xB800, 2 * 160 + 3 * 2 + 1), 0x4E);
    EXPECT_EQ(peekb(0xB800, 24 * 160), 'c');  // row 25, column 1
    // Offset 157 in row 24 is the attribute of column 79 (78 * 2 + 1), still 0x70 after the string
    // wrote its "a" there.
    EXPECT_EQ(peekb(0xB800, 23 * 160 + 157), 0x70);
  });
}

TEST(ScreenAdapterTest, MonochromeWritesGoToB000) {
  onMachine(pc::Adapter::mono, [] {
    REGS r{};
    r.h.ah = 0x0F;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.al, 7);
    // A marker in colour memory, which must survive the writes below.
    pokeb(0xB800, 0, '?');
    scrFill(1, 1, 1, 2, 'm', 0x07);
    scrPutCell(25, 80, 'z', 0x70);
    EXPECT_EQ(peekb(0xB000, 0), 'm');
    EXPECT_EQ(peekb(0xB000, 3998), 'z');
    EXPECT_EQ(peekb(0xB800, 0), '?');
    EXPECT_TRUE(pc::cgaModeWrites().empty());
    pc::present();
  });
}

TEST(ScreenAdapterTest, VgaWritesDirectly) {
  onMachine(pc::Adapter::vga, [] {
    scrFill(1, 1, 25, 80, 'v', 0x07);
    scrPutCell(1, 1, 'w', 0x07);
    EXPECT_TRUE(pc::cgaModeWrites().empty());
    EXPECT_EQ(peekb(0xB800, 0), 'w');
  });
}

}  // namespace
