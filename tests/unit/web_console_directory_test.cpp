// Node names come from the socket directory only: this user's sockets
// named NAME.sock with a safe NAME; links, plain files and odd names are no
// nodes, and a directory others may write is refused as the door refuses it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/host.h"
#include "tests/support/sim.h"
#include "web/bell_scanner.h"
#include "web/console_directory.h"

namespace {

// Binding alone creates the socket file, so nothing listens on it. The path must be shorter than
// sun_path, whose zeroed rest ends the string. The caller closes the descriptor, which leaves the
// file in place.
int listenAt(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  return fd;
}

TEST(ConsoleDirectory, NodeNames) {
  for (const char* good : {"node1", "Node_2", "a.b-c", "9"}) EXPECT_TRUE(web::validNodeName(good)) << good;
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "a b", "%2e", "n\xc3\xa9", "a\nb"})
    EXPECT_FALSE(web::validNodeName(bad)) << bad;
  // The letter itself is allowed, so this name is refused for its length alone.
  EXPECT_FALSE(web::validNodeName(std::string(65, 'n')));
}

TEST(ConsoleDirectory, ListsThisUsersSocketsOnly) {
  std::string dir = sim::makeTempDir(), elsewhere = sim::makeTempDir();
  // node2 is made before node1, while the expected list is in name order.
  std::vector<int> fds = {listenAt(dir + "/node2.sock"), listenAt(dir + "/node1.sock"),
                          listenAt(dir + "/bad name.sock"), listenAt(dir + "/nosuffix"),
                          listenAt(elsewhere + "/outside.sock")};
  std::ofstream(dir + "/plain.sock") << "not a socket";
  // The link's target is a real socket of this user with a good name, so what rules it out is
  // being a link.
  std::filesystem::create_symlink(elsewhere + "/outside.sock", dir + "/link.sock");
  EXPECT_EQ(web::listNodes(dir), (std::vector<std::string>{"node1", "node2"}));
  // Giving a file to another user takes root, so this part is skipped for anyone else.
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dir + "/node2.sock").c_str(), 65534, 65534), 0);
    EXPECT_EQ(web::listNodes(dir), (std::vector<std::string>{"node1"})) << "another user's socket";
  }
  EXPECT_TRUE(web::listNodes(dir + "/missing").empty());
  for (int fd : fds) close(fd);
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(elsewhere);
}

TEST(ConsoleDirectory, OthersMayNotWriteIt) {
  std::string dir = sim::makeTempDir();
  EXPECT_NO_THROW(web::checkConsoleDirectory(dir));
  // 0770 lets the group write and 0702 lets others write; each alone must be enough for a refusal.
  chmod(dir.c_str(), 0770);
  EXPECT_THROW(web::checkConsoleDirectory(dir), host::UsageError);
  chmod(dir.c_str(), 0702);
  EXPECT_THROW(web::checkConsoleDirectory(dir), host::UsageError);
  EXPECT_THROW(web::checkConsoleDirectory(dir + "/missing"), host::UsageError);
  std::filesystem::remove_all(dir);
}

// BEL also ends an operating system command such as a window title, and that one must not count.
// The scanner has to remember between reads that it is inside a string: with "us" and "er\a"
// split, the first bell closes the title and the next one rings. ESC followed by anything but a
// backslash leaves the string too, so the bell after "\x1b[0m" counts.
TEST(BellScanner, CountsBellsButNotTheEndsOfTerminalStrings) {
  struct {
    const char* what;
    std::vector<std::string> chunks;
    unsigned bells;
  } cases[] = {
      {"plain bells", {"\a", "text\a\a"}, 3},
      {"bells among a paint", {"\x1b[?7l\x1b[0m\x1b[2J\x1b[1;1Hx\a"}, 1},
      {"a shell's title", {"\x1b]0;user@host\a$ "}, 0},
      {"a title split across reads", {"\x1b]0;us", "er\a", "\a"}, 1},
      {"a string ended by ESC backslash", {"\x1bP1$r\x1b\\\a"}, 1},
      {"ESC then a bell", {"\x1b\a"}, 1},
      {"a sequence after an ESC inside a string", {"\x1b]0;t\x1b[0m\a"}, 1},
  };
  for (const auto& c : cases) {
    // One scanner serves all chunks of a case, and feed returns the bells of that chunk alone,
    // hence the sum.
    web::BellScanner scanner;
    unsigned bells = 0;
    for (const std::string& chunk : c.chunks) bells += scanner.feed(chunk);
    EXPECT_EQ(bells, c.bells) << c.what;
  }
}

}  // namespace
