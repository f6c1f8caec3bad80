#include "tools/rip_render.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "host/host.h"
#include "host/snapshot.h"
#include "pc/con.h"
#include "pc/dos_path.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "rip/rip_emulator.h"
#include "tools/vuzura_font.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void usageFailure(const std::string& message) {
  std::fprintf(stderr, "rezadi: %s\n", message.c_str());
  std::exit(2);
}

std::string readWhole(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) usageFailure(path + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) usageFailure(path + ": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) usageFailure(path + ": read error");
  return bytes;
}

// The file's directory as the door's current directory.
void enter(const fs::path& directory) { pc::dospath::startIn(directory.string()); }

bool presentHere(const char* name) {
  return pc::dospath::resolve(name, pc::dospath::Need::existing).error == 0;
}

// Where the emulator starts when the file's directory has no VUZURA.FNT: a
// private directory, on a drive letter of its own, holding the font rezadi
// ships and an ICONS that leads to the file's ICONS, so that the icon
// directory the emulator derives from it is still the file's. Removed when
// the machine ends.
void startBesideShippedFont(const fs::path& directory) {
  pc::dospath::Resolved found = pc::dospath::resolve("ICONS", pc::dospath::Need::existing);
  std::string icons = found.error == 0 ? found.host : (directory / "ICONS").string();
  std::string pattern = (fs::temp_directory_path() / "rezadi-rip-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    usageFailure(std::string("no private directory: ") + std::strerror(errno));
  fs::path stage = pattern;
  pc::atMachineExit([stage] {
    std::error_code ignored;
    fs::remove_all(stage, ignored);  // the link only, not the icons it leads to
  });
  std::vector<uint8_t> font = makeVuzuraFont();
  std::ofstream out(stage / "VUZURA.FNT", std::ios::binary);
  out.write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
  out.close();
  if (!out || ::symlink(icons.c_str(), (stage / "ICONS").c_str()) != 0) {
    std::fprintf(stderr, "rezadi: cannot prepare %s\n", stage.c_str());
    rtExit(2);
  }
  for (char drive = 'Z'; drive >= 'D'; --drive)
    if (pc::hostDrive(drive).empty()) {
      pc::setDrive(drive, stage.string());
      break;
    }
  enter(stage);
}

}  // namespace

void renderRipFile(const std::string& ripPath, const std::string& pngPath) {
  if (pngPath.empty()) usageFailure("--rip-render needs --snapshot=FILE.png");
  std::string scene = readWhole(ripPath);
  fs::path directory = fs::absolute(ripPath).parent_path();

  pc::setClock(host::makeRealClock());
  pc::setConsole(host::makeConsole("none"));
  for (int com = 1; com <= 4; ++com) pc::setLine(com, host::makeLine("none"));
  pc::setConCopy(stderr);  // the emulator's own start-up messages
  pc::boot();

  enter(directory);
  bool shippedFont = !presentHere("VUZURA.FNT");
  if (shippedFont) startBesideShippedFont(directory);
  auto emulator = std::make_unique<RIPEMULATORCLASS>();
  emulator->start();
  if (shippedFont) enter(directory);
  for (char c : scene) emulator->putChar(uint8_t(c));

  pc::ScreenView view;
  view.graphics = true;
  view.pixels = pc::graphicsPixels();
  view.palette = pc::graphicsPalette();
  bool written = host::writePng(host::renderScreen(view), pngPath);
  emulator->shutdown();
  emulator.reset();
  if (!written) {
    std::fprintf(stderr, "rezadi: cannot write %s\n", pngPath.c_str());
    rtExit(2);
  }
  rtExit(0);
}
