// The RIP emulator's parser on arbitrary bytes: it must never crash, and the
// only files it may create are icons in C:\ICONS\.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "pc/dosfile.h"
#include "rip/rip_emulator.h"
#include "tests/support/sim.h"

namespace fs = std::filesystem;

namespace {

fs::path& drive() {
  static fs::path c = [] {
    sim::Machine m = sim::bootMachine();
    fs::path root = m.cDrive;
    fs::copy_file(fs::path(__FILE__).parent_path() / "../../examples/bbs/door/VUZURA.FNT", root / "VUZURA.FNT");
    fs::create_directory(root / "ICONS");
    // A scene and an icon for "1R" and "1I" to find.
    std::ofstream(root / "SCENE.RIP", std::ios::binary) << "!|c0E|L00001010|1R00000000SCENE.RIP\r\n";
    dosChdir("C:\\");
    return root;
  }();
  return c;
}

// Anything new outside the icon directory is a file the parser must not make.
void checkFiles() {
  for (const auto& entry : fs::recursive_directory_iterator(drive())) {
    fs::path rel = fs::relative(entry.path(), drive());
    if (rel == "VUZURA.FNT" || rel == "SCENE.RIP" || rel == "ICONS") continue;
    if (*rel.begin() == "ICONS" && std::distance(rel.begin(), rel.end()) == 2 && entry.is_regular_file())
      continue;
    std::fprintf(stderr, "file outside the icon directory: %s\n", rel.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drive();
  auto emu = std::make_unique<RIPEMULATORCLASS>();
  emu->start();
  emu->lineStart();
  for (size_t i = 0; i < size; ++i) {
    emu->putChar(data[i]);
    if (data[i] == '\n') emu->lineStart();
  }
  while (emu->keyReady()) emu->readKey();
  emu->filterKey('S');
  emu->shutdown();
  checkFiles();
  return 0;
}
