// A booted machine with a small TriBBS tree at C:\BBS, the data layer
// started on it, and host-side access to the files for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace bbsdata_test {

class BbsDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (machine) return;
    machine = new sim::Machine(sim::bootMachine());
    root = std::filesystem::path(machine->cDrive) / "BBS";
    std::filesystem::create_directories(root / "MWORK");
    writeHost("SYSDAT1.DAT", std::string(4096, '\0'));
    writeHost("MWORK/MCONF.DAT", std::string(10 * 1024, '\0'));
    std::strcpy(sharedFiles.mainDir, "C:\\BBS");
    std::strcpy(sharedFiles.nodeDir, "C:\\BBS\\NODE1");
    openBbsData();
  }

  // The guest's buffered writes go to the files first, so that none lands
  // in a file the test is about to replace or read.
  static void flushGuest() {
    flushOpen(dataFiles.usersIdx, dataFiles.aliasIdx, dataFiles.usersDat, dataFiles.usersSpm, dataFiles.msgHdr,
              dataFiles.whosonDat);
  }
  template <typename... Files>
  static void flushOpen(Files&... files) {
    ((files.isOpen ? void(dosFflush(files.stream)) : void()), ...);
  }
  static void writeHost(const std::string& name, const std::string& bytes) {
    flushGuest();
    std::ofstream(root / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string readHost(const std::string& name) {
    flushGuest();
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static inline sim::Machine* machine = nullptr;
  static inline std::filesystem::path root;
};

}  // namespace bbsdata_test
