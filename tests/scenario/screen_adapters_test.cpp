// The door on each display adapter: a CGA (snow avoidance on every write) and
// a monochrome card (video memory at B000h) show the sysop exactly the screens
// a VGA shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace {

scenario::Result visit(pc::Adapter adapter) {
  scenario::Door door;
  door.options.adapter = adapter;
  door.script = [](sim::Machine& m) {
    m.console->type("John Smith\r");
    m.console->keyAt(m.clock->now() + 5000, 'x');
    m.console->keyAt(m.clock->now() + 9000, '3');
  };
  return scenario::run(door);
}

TEST(ScreenAdapters, CgaAndMonoShowWhatVgaShows) {
  scenario::Result vga = visit(pc::Adapter::vga);
  ASSERT_EQ(vga.failure, "");
  ASSERT_GT(vga.frames.size(), 3u);
  ASSERT_NE(vga.frameWith("John"), nullptr);
  for (pc::Adapter adapter : {pc::Adapter::cga, pc::Adapter::mono}) {
    scenario::Result other = visit(adapter);
    ASSERT_EQ(other.failure, "");
    EXPECT_EQ(other.exitCode, vga.exitCode);
    ASSERT_EQ(other.frames.size(), vga.frames.size());
    for (size_t i = 0; i < vga.frames.size(); ++i) {
      EXPECT_EQ(other.frames[i].text, vga.frames[i].text) << "frame " << i;
      EXPECT_EQ(other.frames[i].cursorRow, vga.frames[i].cursorRow) << "frame " << i;
      EXPECT_EQ(other.frames[i].cursorCol, vga.frames[i].cursorCol) << "frame " << i;
    }
  }
}

}  // namespace
