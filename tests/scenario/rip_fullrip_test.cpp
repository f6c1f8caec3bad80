// A FULLRIP session on the node: the door's RIPscrip scene and its text in
// graphics mode, the scene's buttons answering hot keys and a mouse click.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/snapshot.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(__FILE__).parent_path();

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs in the door's process: writes the graphics screen to a PNG whenever
// the door waits inside [fromMs, toMs) of machine time since boot, so the
// file ends up holding the last screen shown in that span; and clicks the
// left button at the first wait after each click's time.
class SessionWatch : public pc::Pollable {
 public:
  struct Shot {
    uint64_t fromMs, toMs;
    std::string path;
  };
  struct Click {
    uint64_t ms;
    int x, y;
  };
  explicit SessionWatch(sim::ScriptConsole& console) : console_(console) {}
  std::vector<Shot> shots;
  std::vector<Click> clicks;

  void poll() override {}
  void beforeWait() override {
    uint64_t at = pc::nowMs();
    for (const Shot& s : shots)
      if (pc::graphicsActive() && at >= s.fromMs && at < s.toMs) {
        pc::ScreenView v;
        v.graphics = true;
        v.pixels = pc::graphicsPixels();
        v.palette = pc::graphicsPalette();
        host::writePng(host::renderScreen(v), s.path);
      }
    if (next_ >= clicks.size() || at < clicks[next_].ms) return;
    // Down at one wait, up at the next: the emulator sees the press, then
    // waits for the release.
    const Click& c = clicks[next_];
    console_.mouse({c.x, c.y, pressed_ ? 0u : 1u});
    if (pressed_) ++next_;
    pressed_ = !pressed_;
  }

 private:
  sim::ScriptConsole& console_;
  size_t next_ = 0;
  bool pressed_ = false;
};

bool readPng(const fs::path& path, std::vector<uint8_t>& rgb, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  width = int(image.width);
  height = int(image.height);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// The picture against its golden file; REZADI_UPDATE_GOLDEN=1 makes the
// golden file from the picture (to be looked at before it is committed).
void expectGolden(const fs::path& actual, const std::string& name) {
  fs::path golden = kSource / "golden" / name;
  if (std::getenv("REZADI_UPDATE_GOLDEN")) fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
  std::vector<uint8_t> want, got;
  int ww = 0, wh = 0, gw = 0, gh = 0;
  ASSERT_TRUE(readPng(golden, want, ww, wh)) << golden;
  ASSERT_TRUE(readPng(actual, got, gw, gh)) << actual;
  ASSERT_EQ(gw, ww);
  ASSERT_EQ(gh, wh);
  for (size_t i = 0; i < want.size(); i += 3)
    if (want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2]) {
      ADD_FAILURE() << name << " differs from " << actual << " first at x " << (i / 3) % size_t(ww)
                    << ", y " << (i / 3) / size_t(ww);
      return;
    }
}

scenario::Door fullRipDoor() {
  scenario::Door door;
  door.config.displayMode = "FULLRIP";
  door.files["DOOR/VUZURA.FNT"] = slurp(kSource / "../../examples/bbs/door/VUZURA.FNT");
  // A title of 30 lines stops at a more prompt after 22.
  std::string title;
  for (int i = 1; i <= 30; ++i) title += "\x1b[1;3" + std::to_string(1 + i % 7) + "mTitle line " + std::to_string(i) + "\r\n";
  door.files["DOOR/REZADI.ANS"] = title;
  return door;
}

TEST(FullRip, SceneTitleAndMenuAndAClickOnThree) {
  scenario::Door door = fullRipDoor();
  // The pictures of this run, in a directory of its own; kept for a look
  // when the test fails.
  const fs::path dir = sim::makeTempDir();
  // The title page after the more prompt shows the build's date and time,
  // so it has no golden picture.
  fs::path morePng = dir / "rip_fullrip_more.png", hoursPng = dir / "rip_fullrip_hours.png",
           menuPng = dir / "rip_fullrip_menu.png", closingPng = dir / "rip_fullrip_closing.png";
  door.script = [&](sim::Machine& m) {
    pc::setMousePresent(true);
    auto* watch = new SessionWatch(*m.console);
    watch->shots = {{0, 20000, morePng.string()}, {30000, 40000, hoursPng.string()},
                    {45000, 60000, menuPng.string()}, {61000, 70000, closingPng.string()}};
    // At 20 s the More/Enter button (184-280 x 296-312), whose carriage
    // return answers the more prompt; at 60 s the "3" key (400-416).
    watch->clicks = {{20000, 232, 304}, {60000, 408, 304}};
    pc::addPollable(watch);
    m.console->type("John Smith\r");
    // "s" is taken by the Stop button, whose "S" ends the title's key wait;
    // any key ends the office hours screen's.
    m.console->keyAt(m.clock->now() + 30000, 's');
    m.console->keyAt(m.clock->now() + 40000, 'x');
  };
  scenario::Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  // The click at 60 s ended the door through the closing screen's four
  // seconds, long before the three minutes of the inactivity limit.
  EXPECT_GE(r.endMs - r.bootMs, 60000u);
  EXPECT_LT(r.endMs - r.bootMs, 70000u);
  for (const fs::path& p : {morePng, hoursPng, menuPng, closingPng}) {
    ASSERT_TRUE(fs::exists(p)) << p;
    expectGolden(p, p.filename().string());
  }
  if (!HasFailure()) fs::remove_all(dir);
}


// The sysop's keys are the sysop's: one that sysopKey takes never reaches
// the scene's buttons, whose on-screen keyboard has no hot keys (hot key 0).
struct SysopKeys {
  const char* name;
  std::vector<uint16_t> keys;  // a second apart from 5 s on
};

class FullRipSysopKey : public ::testing::TestWithParam<SysopKeys> {};

TEST_P(FullRipSysopKey, LeavesTheTitleWaiting) {
  scenario::Door door = fullRipDoor();
  door.files.erase("DOOR/REZADI.ANS");
  scenario::Caller caller;
  door.files["TRIBBS/NODE1/TRIBBS.SYS"] = caller.tribbsSys();
  door.args = {"REZADI.CFG"};
  door.script = [keys = GetParam().keys](sim::Machine& m) {
    uint64_t boot = m.clock->now();
    m.line[0]->sendAt(boot + 200, "RIPSCRIP015400\r");
    for (size_t i = 0; i < keys.size(); ++i) m.console->keyAt(boot + 5000 + 1000 * i, keys[i]);
    m.console->keyAt(boot + 20000, scenario::KEY_F9);
  };
  scenario::Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  size_t prompt = r.callerBytes.find("Press Any Key To Continue");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_EQ(r.callerBytes.find("Stand by while I check", prompt), std::string::npos)
      << "the title's key wait ended";
  EXPECT_EQ(r.endMs - r.bootMs, 21000u) << "F9 at 20 s and the shutdown's second";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FullRipSysopKey,
    ::testing::Values(SysopKeys{"TakeTime", {scenario::KEY_F6}}, SysopKeys{"GiveTime", {scenario::KEY_F7}},
                      SysopKeys{"StatusPage", {scenario::KEY_HOME}},
                      SysopKeys{"ChatAndBack", {scenario::KEY_F10, scenario::KEY_ESC}}),
    [](const ::testing::TestParamInfo<SysopKeys>& info) { return std::string(info.param.name); });

}  // namespace
