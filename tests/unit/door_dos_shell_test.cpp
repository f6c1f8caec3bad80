// The DOS shell puts the drive and directory back whatever the shell did.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "door/session.h"
#include "door/sysop.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "tests/support/sim.h"

namespace {

// Checks that dosShell brings the program back to the drive and directory it started from.
// WanderingConsole plays a sysop whose shell moves to D:\ELSEWHERE before the scripted console
// handles the call. The test maps C: and D: to temporary host directories, starts in C:\DOOR and
// compares both values afterwards.
class NullEmulator : public EMULATORCLASS {
 public:
  void putChar(int16_t) override {}
};

// A sysop whose shell wanders off to another drive and directory.
class WanderingConsole : public sim::ScriptConsole {
 public:
  using sim::ScriptConsole::ScriptConsole;
  int runShell(const std::string& shell) override {
    dosChdir("D:\\ELSEWHERE");
    dosSetDrive(3);
    return sim::ScriptConsole::runShell(shell);
  }
};

TEST(DosShell, DriveAndDirectoryComeBackAfterTheShell) {
  auto clock = std::make_unique<sim::VirtualClock>();
  auto console = std::make_unique<WanderingConsole>(*clock);
  // Ownership passes to the machine below, so this plain pointer is kept to count the shells that
  // ran.
  WanderingConsole* sysop = console.get();
  std::string c = sim::makeTempDir(), d = sim::makeTempDir();
  std::filesystem::create_directories(std::filesystem::path(c) / "DOOR");
  std::filesystem::create_directories(std::filesystem::path(d) / "ELSEWHERE");
  pc::setDrive('C', c);
  pc::setDrive('D', d);
  pc::setClock(std::move(clock));
  pc::setConsole(std::move(console));
  pc::boot();
  scrInit();
  session.emulator = std::make_unique<NullEmulator>();
  session.displayMode = kDisplayRip;  // no repaint, only the shell

  ASSERT_EQ(dosChdir("C:\\DOOR"), DOS_OK);
  dosShell();
  ASSERT_EQ(sysop->shells.size(), 1u);
  char cwd[81];
  EXPECT_STREQ(dosGetCwd(cwd, sizeof cwd), "C:\\DOOR");
  // Drives count from 0 for A:, so C: is 2 and the shell's dosSetDrive(3) chose D:.
  EXPECT_EQ(dosGetDrive(), 2);
  std::filesystem::remove_all(c);
  std::filesystem::remove_all(d);
}

}  // namespace
