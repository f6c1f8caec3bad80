// Mouse regions and buttons: hot keys, clicks, host texts, highlighting,
// the reset after activation and the limits of the table.
#include "tests/unit/rip_fixture.h"

namespace {

using riptest::button;
using riptest::pixel;
using riptest::region;
using riptest::RipTest;
using riptest::Style;

// Tests the region table and the key ring alone, then drives a started emulator with timed mouse
// events and keys. A click is picked up by idle() and a hot key by filterKey(), which returns -1
// when a button took the key; either way the region's host text lands in the key queue. queued()
// empties that queue, so each check sees only what came since the last one. This flag in the "1B"
// style decides whether a button enters the region table; without it the button is only drawn.
constexpr int kMouseFlag = 1024;

// The region table alone: the first region that holds a point, the first
// button a key picks, and the style "1B" gives.
RipRegions table(std::initializer_list<RipButton> buttons) {
  RipRegions t;
  for (const RipButton& b : buttons) {
    RipRegion& r = t.add();
    r.x0 = b.x0;
    r.y0 = b.y0;
    r.x1 = b.x1;
    r.y1 = b.y1;
    // The region gets its own copy of the button. A negative hot key leaves the pointer null, as
    // for a plain mouse region.
    if (b.hotkey >= 0) r.button = std::make_unique<RipButton>(b);
  }
  return t;
}

TEST(RipRegionTable, PointsAndKeys) {
  // hot key -1: a "1M" region, without a button.
  RipRegions t = table({{.x0 = 0, .y0 = 0, .x1 = 9, .y1 = 9, .hotkey = -1},
                        {.x0 = 5, .y0 = 5, .x1 = 20, .y1 = 20, .hotkey = 'q', .state = 2},
                        {.x0 = 30, .y0 = 0, .x1 = 30, .y1 = 0, .hotkey = 255}});
  EXPECT_EQ(t.count(), 3);
  // (5,5) lies in regions 0 and 1; the lower index wins.
  EXPECT_EQ(t.at(5, 5), 0);
  EXPECT_EQ(t.at(20, 20), 1);
  EXPECT_EQ(t.at(30, 0), 2);
  // Corners belong to the region, so x = 20 is still inside and 21 is the first column outside.
  EXPECT_EQ(t.at(21, 5), -1);
  EXPECT_EQ(t.hotKey('Q'), 1);
  EXPECT_EQ(t.hotKey(13), 1);  // the default button takes Enter
  // Hot key 255 takes any key that no earlier button took.
  EXPECT_EQ(t.hotKey('x'), 2);
  // Key code 0 matches nothing, not even the any-key button.
  EXPECT_EQ(t.hotKey(0), -1);
  t.clear();
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.at(5, 5), -1);
}

TEST(RipRegionTable, FullAt128) {
  RipRegions t;
  for (int i = 0; i < kRipMaxRegions; ++i) {
    // The limit is asked for before each add(), the order a caller needs to stay within the table.
    EXPECT_FALSE(t.full());
    t.add();
  }
  EXPECT_TRUE(t.full());
}

TEST(RipRegionTable, ButtonStyleDigits) {
  RipRegions t;
  // Fourteen numbers of two digits, except the fourth, the flags, which has four: 00Z1 is 35 * 36
  // + 1 = 1261. The last six digits are not among the values checked.
  t.setButtonStyle("0A0B02" "00Z1" "01" "0F" "00" "0F" "08" "07" "00" "00" "0E" "00" "000000");
  const int16_t want[14] = {10, 11, 2, 35 * 36 + 1, 1, 15, 0, 15, 8, 7, 0, 0, 14, 0};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(t.buttonStyle()[i], want[i]) << i;
}

TEST(RipKeys, RingKeepsOrderAndOverwritesWhenFull) {
  RipKeyQueue q;
  EXPECT_FALSE(q.ready());
  for (int i = 0; i < kRipKeyRing + 2; ++i) q.push(uint8_t(i));
  // 1026 keys in 1024 places: the newest two overwrote the oldest, and the
  // write index has passed the read one, so only those two are read.
  EXPECT_TRUE(q.ready());
  EXPECT_EQ(q.pop(), uint8_t(kRipKeyRing));
  EXPECT_EQ(q.pop(), uint8_t(kRipKeyRing + 1));
  EXPECT_FALSE(q.ready());
  q.push('a');
  q.clear();
  EXPECT_FALSE(q.ready());
}

class RipRegionsTest : public RipTest {
 protected:
  // The style stays in force for the buttons that follow, so one call at the start of a test is
  // enough.
  void mouseStyle(int extraFlags = 0) {
    Style s;
    s.flags = kMouseFlag | extraFlags;
    rip("!|" + s.command());
  }
  // Left button down now, up after ms.
  void click(int x, int y, uint64_t ms = 100) {
    // Events must be added in time order, because the console looks only at the front one and
    // holds it back until its time has come.
    riptest::console->at(pc::nowMs(), x, y, 1);
    riptest::console->at(pc::nowMs() + ms, x, y, 0);
  }
  void TearDown() override {
    // The console outlives the test. Left-over events would click in the next one, and the
    // callback may refer to local variables of a test body that has already ended.
    riptest::console->events.clear();
    riptest::console->onMouseRead = nullptr;
    RipTest::TearDown();
  }
};

TEST_F(RipRegionsTest, HotKeyInEitherCase) {
  mouseStyle();
  rip("!|" + button(10, 10, 50, 40, 'S', 0, "<>Stop<>S"));
  EXPECT_EQ(emu->filterKey('s'), -1);
  EXPECT_EQ(emu->filterKey('S'), -1);
  EXPECT_EQ(emu->filterKey('x'), 'x');
  // A code above 255 comes back unchanged and is not cut down to its low byte.
  EXPECT_EQ(emu->filterKey(256 + 0x1F), 256 + 0x1F);
  EXPECT_EQ(queued(), "SS");
}

TEST_F(RipRegionsTest, KeyCodeZeroPressesNoButton) {
  mouseStyle();
  // The second button command travels inside the text of the first; the bar separates them when
  // the line is parsed. Hot key 0 means none, so it must not match key code 0.
  rip("!|" + button(10, 10, 50, 40, 0, 0, "<>A<>A|" + button(60, 10, 90, 40, 255, 2, "<>Any<>Y")));
  EXPECT_EQ(emu->filterKey(0), 0);
  EXPECT_EQ(queued(), "");
}

TEST_F(RipRegionsTest, DefaultButtonTakesEnter) {
  mouseStyle();
  // No hot key, but state 2 marks the default button.
  rip("!|" + button(10, 10, 50, 40, 0, 2, "<>OK<>Y"));
  EXPECT_EQ(emu->filterKey(13), -1);
  EXPECT_EQ(queued(), "Y");
}

TEST_F(RipRegionsTest, AnyKeyButtonComesFirst) {
  mouseStyle();
  // Table order decides, not how well a key fits: the any-key button was added first, so it also
  // takes "B" from the button meant for it.
  rip("!|" + button(10, 10, 50, 40, 255, 0, "<>Any<>A|" + button(60, 10, 90, 40, 'B', 0, "<>B<>B")));
  EXPECT_EQ(emu->filterKey('B'), -1);
  EXPECT_EQ(emu->filterKey('%'), -1);
  EXPECT_EQ(queued(), "AA");
}

TEST_F(RipRegionsTest, CaretCodes) {
  mouseStyle();
  rip("!|" + button(10, 10, 50, 40, 'M', 0, "<>More/Enter<>^M"));
  EXPECT_STREQ(state().region(0).button->label, "More/Enter");
  emu->filterKey('m');
  EXPECT_EQ(queued(), "\r");
  // 1K removes the earlier button first. A caret and the next character make one control code, in
  // either case: ^[ is escape and ^m carriage return. The caret at the end has nothing after it
  // and stays as it is.
  rip("!|1K|" + button(10, 10, 50, 40, 'E', 0, "<>E<>^[x^m^"));
  emu->filterKey('e');
  EXPECT_EQ(queued(), "\x1bx\r^");
}

TEST_F(RipRegionsTest, TextSplits) {
  mouseStyle();
  rip("!|" + button(10, 10, 20, 20, 0, 0, "<>Stop<>S") + "|" + button(10, 30, 20, 40, 0, 0, "ICON<>Label") +
      "|" + button(10, 50, 20, 60, 0, 0, "ALLICON") + "|" +
      button(10, 70, 20, 80, 0, 0, "I<>L<>H<>more"));
  // The text is cut at the first two "<>" only, so a third one stays part of the host text. Parts
  // that are absent become empty strings.
  struct Want {
    const char *icon, *label, *host;
  } want[] = {{"", "Stop", "S"}, {"ICON", "Label", ""}, {"ALLICON", "", ""}, {"I", "L", "H<>more"}};
  ASSERT_EQ(state().regionCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const RipButton* b = state().region(i).button.get();
    EXPECT_STREQ(b->icon, want[i].icon) << i;
    EXPECT_STREQ(b->label, want[i].label) << i;
    EXPECT_STREQ(b->host, want[i].host) << i;
    EXPECT_STREQ(state().region(i).host.get(), want[i].host) << i;
  }
}

TEST_F(RipRegionsTest, StyleSizeReplacesTheCorners) {
  Style s;
  s.flags = kMouseFlag;
  s.width = 20;
  s.height = 10;
  rip("!|" + s.command() + "|" + button(30, 40, 300, 300, 0, 0, "<>x"));
  const RipRegion& r = state().region(0);
  EXPECT_EQ(r.x0, 30);
  // The style's size wins over the corner 300 in the command, and both edges count: 30 + 20 - 1 =
  // 49 across and 40 + 10 - 1 = 49 down.
  EXPECT_EQ(r.x1, 49);
  EXPECT_EQ(r.y0, 40);
  EXPECT_EQ(r.y1, 49);
  // Width and height 0 mean no fixed size, so the command's own corners apply. The first button is
  // still in the table, which makes this one region 1.
  rip("!|" + Style{.flags = kMouseFlag}.command() + "|" + button(30, 40, 60, 70, 0, 0, "<>x"));
  EXPECT_EQ(state().region(1).x1, 60);
  EXPECT_EQ(state().region(1).y1, 70);
}

TEST_F(RipRegionsTest, ButtonWithoutMouseFlagNeverReacts) {
  rip("!|" + Style{}.command() + "|" + button(10, 10, 50, 40, 'S', 0, "<>Stop<>S"));
  EXPECT_EQ(state().regionCount(), 0);
  EXPECT_EQ(emu->filterKey('S'), 'S');
  EXPECT_EQ(pixel(30, 30), 7);  // drawn all the same
}

TEST_F(RipRegionsTest, OverlappingRegionsFirstWins) {
  rip("!|" + region(0, 0, 50, 50, 0, 0, "A") + "|" + region(20, 20, 80, 80, 0, 0, "B"));
  click(30, 30);
  emu->idle();
  EXPECT_EQ(queued(), "A");
  emu->idle();  // still held: activated again
  EXPECT_EQ(queued(), "A");
  riptest::console->events.clear();
  click(70, 70);
  emu->idle();
  EXPECT_EQ(queued(), "B");
}

TEST_F(RipRegionsTest, NoClickNoActivation) {
  rip("!|" + region(0, 0, 50, 50, 0, 0, "A"));
  riptest::console->at(pc::nowMs(), 30, 30, 2);  // right button
  emu->idle();
  // A left press this time, but at a point that no region holds.
  riptest::console->at(pc::nowMs(), 300, 300, 1);  // outside
  emu->idle();
  EXPECT_EQ(queued(), "");
}

TEST_F(RipRegionsTest, RegionNumberIsNotItsPlace) {
  // The command carries number 5, yet the region goes into the next free place, 0.
  rip("!|" + region(0, 0, 50, 50, 0, 0, "five", 5));
  ASSERT_EQ(state().regionCount(), 1);
  EXPECT_STREQ(state().region(0).host.get(), "five");
}

TEST_F(RipRegionsTest, AtMost128Regions) {
  for (int i = 0; i < 128; ++i) rip("!|" + region(i, 0, i, 0, 0, 0, "r"));
  EXPECT_EQ(state().regionCount(), 128);
  // With the table full, a further region is dropped and the existing ones stay.
  rip("!|" + region(0, 0, 5, 5, 0, 0, "extra"));
  mouseStyle();
  rip("!|" + button(200, 200, 250, 240, 'S', 0, "<>Stop<>S"));
  EXPECT_EQ(state().regionCount(), 128);
  EXPECT_EQ(pixel(202, 202), 7);  // the button is drawn
  // The button found no place in the table, so its hot key goes back to the caller.
  EXPECT_EQ(emu->filterKey('S'), 'S');
}

TEST_F(RipRegionsTest, KillEmptiesTheQueue) {
  mouseStyle();
  // The host text is left unread on purpose: 1K has to drop waiting keys as well as regions.
  rip("!|" + button(10, 10, 50, 40, 'S', 0, "<>Stop<>Stop it"));
  emu->filterKey('s');
  rip("!|1K");
  EXPECT_EQ(emu->keyReady(), 0);
  EXPECT_EQ(state().regionCount(), 0);
}

TEST_F(RipRegionsTest, HighlightWhileHeld) {
  rip("!|S0104|B0000ZZ9Q|" + region(10, 10, 20, 20, 1, 0, "H"));
  int seen = -1;
  click(15, 15, 500);
  riptest::console->onMouseRead = [&] {
    // The last event is the release, so 500 ms before it is the moment of the press. Only samples
    // taken after that moment count.
    if (pc::nowMs() > riptest::console->events.back().at - 500) seen = pixel(15, 15);
  };
  emu->idle();
  EXPECT_EQ(seen, 15 - 4);  // inverted while the button was down
  // The highlight is undone after the release, and the bar's colour 4 is back.
  EXPECT_EQ(pixel(15, 15), 4);
  EXPECT_EQ(queued(), "H");
}

TEST_F(RipRegionsTest, ResetAfterActivation) {
  rip("!|S0104|B0000ZZ9Q|w0101101010|" + region(10, 10, 20, 20, 0, 1, "R"));
  click(15, 15);
  emu->idle();
  EXPECT_EQ(queued(), "R");
  EXPECT_EQ(pixel(300, 300), 0);
  EXPECT_EQ(state().winCols(), 80);
  // This reset clears the screen and restores the text window but keeps the regions, unlike the
  // "*" command.
  EXPECT_EQ(state().regionCount(), 1);
}

TEST_F(RipRegionsTest, ResetLeavesNoTraceOfTheOldCursor) {
  rip("!|S0104|B0000ZZ9Q|" + region(10, 10, 20, 20, 0, 1, "R"));
  feed("\x1b[3;5H");  // the cursor over the red bar, at row 2, column 4
  // The cursor saved red pixels when it was drawn. If the reset kept them, the next cursor move
  // would paint them onto the cleared screen.
  click(15, 15);
  emu->idle();
  feed("\x1b[5;5H");  // moving the cursor puts back what was under it
  for (int x = 0; x < 40; ++x) {
    // Cells are 8 pixels high and the cursor is their bottom line: y 7 belongs to row 0 and y 23
    // to row 2, where the cursor stood before the click.
    EXPECT_EQ(pixel(x, 7), 0) << x;
    EXPECT_EQ(pixel(x, 23), 0) << x;
  }
  for (int x = 32; x < 40; ++x) EXPECT_EQ(pixel(x, 39), 15) << x;  // the cursor now
}

TEST_F(RipRegionsTest, PointerShownOnlyWhileWaiting) {
  emu->inputBegin();
  EXPECT_TRUE(pc::mousePointerShown());
  // Has to follow inputBegin(), or the pointer stays on the screen.
  emu->inputEnd();
  EXPECT_FALSE(pc::mousePointerShown());
}

}  // namespace
