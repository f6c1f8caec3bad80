/*
 * Checks the DOS environment a program sees: variables, clock, current directory and the command
 * interpreter. Commands go in through dosSystem() or dosSpawn(), and their effect is read back
 * through cwd(), the simulated console or the host's file system. The return value separates a
 * command that is refused (-1) from one that is understood but fails (1). Each test boots its own
 * machine and starts in C:\door.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/dosfile.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace {

class DosEnvTest : public ::testing::Test {
 protected:
  // A new machine for every test: none depends on what another left.
  void SetUp() override {
    pc::powerOff();
    machine = sim::bootMachine();
    std::filesystem::create_directories(machine.cDrive + "/Tribbs/Node1");
    std::filesystem::create_directories(machine.cDrive + "/door");
    // The directory was created as "door"; the lookup ignores case, and cwd() later reports the
    // host's spelling.
    ASSERT_EQ(dosChdir("C:\\DOOR"), DOS_OK);
  }
  static std::string cwd() {
    char buffer[81];
    return dosGetCwd(buffer, sizeof buffer);
  }
  static sim::Machine machine;
};
sim::Machine DosEnvTest::machine;

TEST_F(DosEnvTest, TheEnvironmentNamesTheMachinesInterpreter) {
  EXPECT_STREQ(dosGetenv("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_STREQ(dosGetenv("PATH"), "C:\\");
  EXPECT_EQ(dosGetenv("HOME"), nullptr);
}

TEST_F(DosEnvTest, TheClockIsTheMachinesLocalTime) {
  // Sets the time of day only; the date expected below is the one the simulated clock already
  // carries.
  machine.clock->setLocalTime(17, 4, 59);
  DOSTIME t;
  dosGetTime(&t);
  EXPECT_EQ(t.hour, 17);
  EXPECT_EQ(t.minute, 4);
  EXPECT_EQ(t.second, 59);
  DOSDATE d;
  dosGetDate(&d);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 22);
  EXPECT_EQ(d.dayOfWeek, 2);  // a Tuesday
}

TEST_F(DosEnvTest, TheInterpreterChangesDriveAndDirectory) {
  // D: maps to a directory inside C:'s tree, so D:\Node1 and C:\Tribbs\Node1 are one host
  // directory. Each drive still keeps its own current directory.
  pc::setDrive('D', machine.cDrive + "/Tribbs");
  EXPECT_EQ(dosSystem("D:"), 0);
  EXPECT_EQ(cwd(), "D:\\");
  EXPECT_EQ(dosSpawn("command.com", "/c c:"), 0);
  EXPECT_EQ(cwd(), "C:\\door");
  EXPECT_EQ(dosSpawn("C:\\COMMAND.COM", "/C CD \\TRIBBS\\NODE1"), 0);
  EXPECT_EQ(cwd(), "C:\\Tribbs\\Node1");
  EXPECT_EQ(dosSystem("cd.."), 0);
  EXPECT_EQ(cwd(), "C:\\Tribbs");
  // CD with another drive's path changes that drive's directory but does not select the drive; the
  // change shows only after "D:" below.
  EXPECT_EQ(dosSystem("CD D:\\NODE1"), 0) << "another drive's directory";
  EXPECT_EQ(cwd(), "C:\\Tribbs");
  EXPECT_EQ(dosSystem("D:"), 0);
  EXPECT_EQ(cwd(), "D:\\Node1");
  EXPECT_EQ(dosSystem("C:"), 0);
  EXPECT_EQ(dosSystem("CD \\MISSING"), 1);
  EXPECT_EQ(dosSystem("Q:"), 1);
  EXPECT_EQ(cwd(), "C:\\Tribbs");
}

TEST_F(DosEnvTest, NothingElseRunsOnTheHost) {
  std::string marker = machine.cDrive + "/ran";
  std::string touch = "touch " + marker;
  // CDX begins like CD but is a different word, so matching a mere prefix would be wrong.
  const char* refused[] = {touch.c_str(), "DIR", "CDX", "ECHO hello"};
  for (const char* command : refused) EXPECT_EQ(dosSystem(command), -1) << command;
  EXPECT_EQ(dosSystem("CD \\DOOR & touch ran"), 1) << "a directory of that name, which is not there";
  EXPECT_EQ(dosSpawn("/bin/sh", ("-c '" + touch + "'").c_str()), -1);
  EXPECT_EQ(dosSpawn("COMMAND.COM", "-c touch ran"), -1);
  EXPECT_EQ(dosSpawn("SHELL.COM", ""), -1);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(cwd(), "C:\\door");
  // With no command the call only asks whether an interpreter exists, as C's system() does;
  // nonzero means yes.
  EXPECT_EQ(dosSystem(nullptr), 1);
}

TEST_F(DosEnvTest, WithoutArgumentsTheSysopsShellRunsOnTheConsole) {
  setenv("SHELL", "/bin/bash", 1);
  // The simulated console records the shell's path and hands back this result, so 7 shows that the
  // console's result reaches the caller unchanged.
  machine.console->setShellResult(7);
  EXPECT_EQ(dosSpawn("c:\\command.com", ""), 7);
  ASSERT_EQ(machine.console->shells.size(), 1u);
  EXPECT_EQ(machine.console->shells.back(), "/bin/bash");
  // Without SHELL the fallback is /bin/sh. The next call also shows that null arguments count as
  // empty ones.
  unsetenv("SHELL");
  EXPECT_EQ(dosSpawn(dosGetenv("COMSPEC"), nullptr), 7);
  EXPECT_EQ(machine.console->shells.back(), "/bin/sh");
  EXPECT_EQ(cwd(), "C:\\door");
}

}  // namespace
