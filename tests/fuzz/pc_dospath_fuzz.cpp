// Any DOS path resolves inside its drive's directory, or not at all.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/dos_path.h"
#include "pc/dosfile.h"
#include "tests/support/sim.h"

namespace {

const std::string& root() {
  // Built on the first input and kept for the life of the process, so later inputs share one
  // drive. Nothing here puts the current directory back between inputs.
  static std::string c = [] {
    sim::Machine m = sim::bootMachine();
    for (const char* dir : {"Tribbs/Node1", "tribbs/mwork", "DOOR"})
      std::filesystem::create_directories(std::filesystem::path(m.cDrive) / dir);
    return pc::dospath::driveRoot('C');
  }();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& c = root();
  std::string path(reinterpret_cast<const char*>(data), size);
  // resolve takes a C string, so the path ends at the first NUL. Without one, find gives npos and
  // substr keeps the whole input.
  path = path.substr(0, path.find('\0'));
  for (auto need : {pc::dospath::Need::existing, pc::dospath::Need::parent}) {
    auto r = pc::dospath::resolve(path.c_str(), need);
    // A refusal is a fine outcome; only a path that resolves is held to the rules below.
    if (r.error) continue;
    // compare gives 0 only when host begins with the drive's own directory.
    if (r.drive != 'C' || r.host.compare(0, c.size(), c) != 0) std::abort();
    for (const std::string& name : r.names)
      if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) std::abort();
  }
  // The current directory may move; it never leaves the drive either.
  if (dosChdir(path.c_str()) == DOS_OK) {
    auto here = pc::dospath::resolve(".", pc::dospath::Need::existing);
    if (here.error || here.host.compare(0, c.size(), c) != 0) std::abort();
  }
  return 0;
}
