// A client of the unix: console that only watches for the bell: it hears the
// bell, is shown no screen, types no keys, and gives way to a sysop; while a
// sysop is attached it is refused like any other second client.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/console_unix_protocol.h"
#include "host/consoles.h"
#include "host/key_decoder.h"
#include "tests/support/sim.h"

namespace {

// Tells a connection that merely went quiet from one the console has ended; the bytes alone look
// the same in both cases.
struct Received {
  std::string bytes;
  bool closed = false;
};

// Clients connect to the console's socket, and the console deals with them during doorTurn, so
// each test runs a turn after connecting before it looks at the outcome. Nothing here needs a
// second thread.
class UnixConsoleWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = sim::makeTempDir();
    console_ = host::makeUnixConsole(dir_ + "/node1.sock");
    for (char c : std::string("Hello sysop")) cells_ += std::string{c, '\x07'};
    while (cells_.size() < 4000) cells_ += " \x07";
    // The view points into cells_ and owns nothing, so cells_ must stay unchanged from here on. It
    // holds 80 * 25 cells of two bytes, 4000 in all.
    view_.text = reinterpret_cast<const uint8_t*>(cells_.data());
  }
  void TearDown() override {
    for (int fd : clients_) ::close(fd);
    console_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The optional first bytes are sent straight after connecting, so they are already waiting when
  // the console's next turn comes. With none, the client counts as a sysop.
  int connectClient(std::string_view first = {}) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir_ + "/node1.sock";
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // An ASSERT would not compile here, as it returns without a value from a function that returns
    // a descriptor.
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (!first.empty()) {
      EXPECT_EQ(::write(fd, first.data(), first.size()), ssize_t(first.size()));
    }
    clients_.push_back(fd);
    return fd;
  }

  // The door's turn: the screen presented and its keys read.
  std::string doorTurn() {
    console_->present(view_);
    std::string keys;
    uint16_t key;
    while (console_->readKey(key)) keys += char(key & 0xFF);
    // Only the low byte is kept, which is enough for the plain characters typed here; a key
    // without an ASCII code would add a NUL.
    return keys;
  }

  // What fd has been sent, up to a quiet 100 ms or its end.
  static Received received(int fd) {
    Received r;
    pollfd p{fd, POLLIN, 0};
    char buf[8192];
    // The wait starts anew after each chunk, so a screen that arrives in several pieces is still
    // collected whole.
    while (poll(&p, 1, 100) > 0) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) {
        r.closed = true;
        break;
      }
      r.bytes.append(buf, size_t(n));
    }
    return r;
  }

  std::string dir_;
  std::unique_ptr<pc::Console> console_;
  std::string cells_;
  pc::ScreenView view_;
  std::vector<int> clients_;
};

// The single read at the end covers everything since the connection, so a lone bell also proves
// that neither turn painted a screen.
TEST_F(UnixConsoleWatch, AWatcherHearsTheBellOnly) {
  int watcher = connectClient(host::kConsoleWatchRequest);
  EXPECT_EQ(doorTurn(), "");
  ASSERT_EQ(::write(watcher, "x\r", 2), 2);
  EXPECT_EQ(doorTurn(), "") << "a watcher's bytes became keys";
  console_->bell();
  Received r = received(watcher);
  EXPECT_EQ(r.bytes, "\a") << "a watcher is sent the bell and nothing else";
  EXPECT_FALSE(r.closed);
}

TEST_F(UnixConsoleWatch, ASysopTakesAWatchersPlace) {
  int watcher = connectClient(host::kConsoleWatchRequest);
  // The watcher has to be taken on before the sysop connects, or there would be no place to take
  // over.
  doorTurn();
  int sysop = connectClient();
  doorTurn();
  Received gone = received(watcher);
  // The notice comes before the close, so the watcher can learn why it lost the connection.
  EXPECT_EQ(gone.bytes, host::kConsoleSysopAttached);
  EXPECT_TRUE(gone.closed);
  EXPECT_NE(received(sysop).bytes.find("Hello sysop"), std::string::npos) << "the sysop is painted the screen";
  ASSERT_EQ(::write(sysop, "k", 1), 1);
  EXPECT_EQ(doorTurn(), "k");
}

TEST_F(UnixConsoleWatch, AWatcherIsRefusedWhileASysopIsAttached) {
  int sysop = connectClient();
  doorTurn();
  int watcher = connectClient(host::kConsoleWatchRequest);
  doorTurn();
  Received refused = received(watcher);
  EXPECT_EQ(refused.bytes, host::kConsoleSysopAttached);
  EXPECT_TRUE(refused.closed);
  // Drains the painted screen, so that the next read holds the bell alone.
  received(sysop);
  console_->bell();
  EXPECT_EQ(received(sysop).bytes, "\a") << "the sysop still has the console";
}

// The request goes through the plain key decoder, as if a console without watchers had read it as
// typing. Flushing forces out a held escape, so an unfinished sequence cannot hide a key.
TEST_F(UnixConsoleWatch, AWatchersFirstBytesAreNoKeyToAnOlderConsole) {
  host::KeyDecoder decoder;
  decoder.feed(reinterpret_cast<const uint8_t*>(host::kConsoleWatchRequest.data()), host::kConsoleWatchRequest.size());
  decoder.flushPending();
  uint16_t key;
  EXPECT_FALSE(decoder.next(key));
}

}  // namespace
