// A booted machine with C: in a temporary directory, the drop-file fixtures,
// and the session fields the readers fill.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "door/session.h"
#include "tests/unit/door_dropfile_lines.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace dropfile_test {

inline std::filesystem::path fixtureDir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "dropfiles";
}

inline std::string readFixture(const std::string& name) {
  std::ifstream in(fixtureDir() / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fields a drop file can fill.
struct Fields {
  std::string userName, alias, location, phone;
  int ansi = 1, securityLevel = 0, timeLimit = 60, nodeNumber = 1, errorCorrecting = 0;
  long baudRate = 0;
  int comPort = 0;

  static Fields ofSession() {
    Fields f;
    f.userName = session.userName;
    f.alias = session.alias;
    f.location = session.location;
    f.phone = session.phone;
    f.ansi = session.ansi;
    f.securityLevel = session.securityLevel;
    f.timeLimit = session.timeLimit;
    f.nodeNumber = session.nodeNumber;
    f.errorCorrecting = session.errorCorrecting;
    f.baudRate = session.baudRate;
    f.comPort = session.comPort;
    return f;
  }
  auto tie() const {
    return std::tie(userName, alias, location, phone, ansi, securityLevel, timeLimit, nodeNumber, errorCorrecting,
                    baudRate, comPort);
  }
  bool operator==(const Fields& o) const { return tie() == o.tie(); }
  friend void PrintTo(const Fields& f, std::ostream* os) {
    *os << "{userName \"" << f.userName << "\", alias \"" << f.alias << "\", location \"" << f.location
        << "\", phone \"" << f.phone << "\", ansi " << f.ansi << ", securityLevel " << f.securityLevel
        << ", timeLimit " << f.timeLimit << ", nodeNumber " << f.nodeNumber << ", errorCorrecting "
        << f.errorCorrecting << ", baudRate " << f.baudRate << ", comPort " << f.comPort << "}";
  }
};

// Boots the machine once for the test binary. Each case writes its drop
// files into a directory of its own under C: and points dropPath there.
class DropFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!machine) machine = new sim::Machine(sim::bootMachine());
  }

  // A new host directory (lower case, as a Linux copy of a BBS might be);
  // dropPath names it in upper case, as start-up leaves it.
  void newDropDir() {
    char name[32];
    std::snprintf(name, sizeof name, "case%d", ++cases);
    hostDir = std::filesystem::path(machine->cDrive) / name;
    std::filesystem::create_directory(hostDir);
    session = SESSIONDATA{};
    std::snprintf(session.dropPath, sizeof session.dropPath, "C:\\CASE%d\\", cases);
  }

  void writeFile(const std::string& hostName, const std::string& bytes) {
    std::ofstream(hostDir / hostName, std::ios::binary) << bytes;
  }

  // In a child process: the program must end with exit code 1 having shown
  // exactly `console` on CON. The child writes what CON showed between
  // markers so that nothing else on its standard error can match.
  static void endsWith(const std::function<void()>& reader, const std::string& console) {
    EXPECT_EXIT(
        {
          pc::setProcessExit([](int code) {
            std::string shown = machine->console->closedTranscript;
            std::fprintf(stderr, "<<%s>>", shown.c_str());
            std::fflush(stderr);
            std::_Exit(code);
          });
          reader();
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("<<" + console + ">>"));
  }

  static inline sim::Machine* machine = nullptr;
  static inline int cases = 0;
  std::filesystem::path hostDir;
};

}  // namespace dropfile_test
