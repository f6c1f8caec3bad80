// The unix: console's DOS shell as the attached sysop sees it: the door's
// message on the screen when the shell starts, the shell's own result, and a
// shell that outlives its sysop (the client gone) ended, not waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <string>

#include "host/consoles.h"
#include "tests/support/sim.h"

namespace {

using namespace std::chrono_literals;

// Processes of the group that still run (a zombie has ended; its reaping
// is its new parent's business).
int runningInGroup(pid_t group) {
  int running = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0, pgrp = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) == 3 && pgrp == group &&
        state != 'Z')
      ++running;
  }
  return running;
}

class UnixConsoleShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = sim::makeTempDir();
    console_ = host::makeUnixConsole(dir_ + "/node1.sock");
    client_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir_ + "/node1.sock";
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    ASSERT_EQ(connect(client_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // What the door leaves on the screen before the shell: its message.
    std::string cells;
    for (char c : std::string("Type EXIT to return to the door.....")) cells += std::string{c, '\x07'};
    while (cells.size() < 4000) cells += " \x07";
    pc::ScreenView view;
    view.text = reinterpret_cast<const uint8_t*>(cells.data());
    view.cursorRow = 2;
    console_->present(view);  // the client is taken on and painted
  }
  void TearDown() override {
    if (client_ >= 0) ::close(client_);
    console_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string shellScript(const std::string& body) {
    std::string path = dir_ + "/shell";
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  // What the client receives until the text arrives.
  std::string readUntil(const std::string& text) {
    std::string seen;
    timeval timeout{10, 0};
    setsockopt(client_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[4096];
    while (seen.find(text) == std::string::npos) {
      ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      seen.append(buffer, size_t(n));
    }
    return seen;
  }

  std::string dir_;
  std::unique_ptr<pc::Console> console_;
  int client_ = -1;
};

TEST_F(UnixConsoleShell, StartsBelowTheDoorsMessageAndGivesItsResult) {
  std::string shell = shellScript("printf 'shell-prompt'\nread line\nexit 3\n");
  auto result = std::async(std::launch::async, [&] { return console_->runShell(shell); });
  std::string seen = readUntil("shell-prompt");
  size_t cleared = seen.rfind("\x1b[2J");
  ASSERT_NE(cleared, std::string::npos);
  size_t message = seen.find("Type EXIT to return to the door.....", cleared);
  EXPECT_NE(message, std::string::npos) << "the shell's screen does not show the message";
  EXPECT_LT(message, seen.find("shell-prompt"));
  ASSERT_EQ(::write(client_, "exit\r", 5), 5);
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(result.get(), 3);
}

TEST_F(UnixConsoleShell, AShellWhoseSysopIsGoneIsEnded) {
  // A shell deaf to the hang-up, with a child of its own.
  std::string pidFile = dir_ + "/shell.pid";
  std::string shell = shellScript("trap '' HUP\necho $$ > " + pidFile + "\nprintf 'shell-prompt'\n" +
                                  "while :; do sleep 1; done\n");
  auto result = std::async(std::launch::async, [&] { return console_->runShell(shell); });
  ASSERT_NE(readUntil("shell-prompt").find("shell-prompt"), std::string::npos);
  pid_t pid = 0;
  std::ifstream(pidFile) >> pid;
  ASSERT_GT(pid, 0);
  ::close(client_);
  client_ = -1;
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready) << "the console still waits for the shell";
  EXPECT_EQ(result.get(), -1);
  EXPECT_EQ(runningInGroup(pid), 0) << "the shell or its children still run";
}

}  // namespace
