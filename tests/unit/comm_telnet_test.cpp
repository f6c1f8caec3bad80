// A telnet caller on the port the drop file names, while the sysop gave the
// line's telnet to another port on the same descriptor (--com1=stdio,telnet
// and COM2 left at stdio): the caller's answers to the door's greeting,
// arriving at any point of a screen's output, never reach the door as keys,
// through the FOSSIL driver or the door's own UART driver.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "comm/comm.h"
#include "host/host.h"
#include "host/telnet.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

// The Debian telnet client's answer to the greeting.
const std::string kAnswer("\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x03\xff\xfb\x00", 15);

// A title screen's worth of output: colours, box lines, text, and an IAC
// byte that goes out doubled.
std::string titleScreen() {
  std::string s = "\x07\x1b[2J";
  for (int row = 1; row <= 23; ++row) {
    s += "\x1b[" + std::to_string(row) + ";2H\x1b[0;1;36;40m\xba";
    s += row == 8 ? "  Roreraz Sysop Paging Service (R)  \xff" : std::string(60, row % 2 ? '\xcd' : ' ');
    s += "\xba";
  }
  s += "\x1b[23;30HPress Any Key To Continue";
  return s;
}

std::string drain(int fd) {
  std::string s;
  char buffer[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    s.append(buffer, size_t(n));
  }
  return s;
}

class TelnetPortTest : public ::testing::TestWithParam<int16_t> {
 protected:
  static void SetUpTestSuite() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller = fds[1];
    std::string fd = "fd:" + std::to_string(fds[0]);
    auto lines = host::makeLines({fd + ",telnet", fd, "none", "none"});
    for (int com = 1; com <= 4; ++com) pc::setLine(com, std::move(lines[com - 1]));
    sim::Setup setup;
    setup.lines[0] = false;
    sim::bootMachine(setup);
  }

  void SetUp() override {
    comSettings = ComSettings{};
    comSettings.baudRate = 38400;
    comSettings.comPort = 2;
    comSettings.useFossil = GetParam();
    comOpen(2);
    comSetLine(38400, 8, 0, 1);
  }
  void TearDown() override { comClose(); }

  static void waitForKey() {
    for (int i = 0; i < 5; ++i) delay(50);
  }

  static int caller;
};
int TelnetPortTest::caller = -1;

TEST_P(TelnetPortTest, AnswersAtAnyPointOfTheOutputAreNoKeys) {
  const std::string screen = titleScreen();
  std::string wire;
  host::TelnetCodec::encode(reinterpret_cast<const uint8_t*>(screen.data()), screen.size(), wire);
  drain(caller);
  for (size_t parts : {1, 3, 5, 15}) {
    for (size_t at = 0; at <= screen.size(); at += 97) {
      SCOPED_TRACE("answer in " + std::to_string(parts) + " parts from byte " + std::to_string(at));
      size_t part = 0;
      auto answer = [&] {
        size_t from = part * 15 / parts, to = (part + 1) * 15 / parts;
        ASSERT_EQ(::write(caller, kAnswer.data() + from, to - from), ssize_t(to - from));
        ++part;
      };
      for (size_t i = 0; i < screen.size(); ++i) {
        // The parts come spread over the output, a few hundred bytes apart.
        if (part < parts && i == at + part * 300) answer();
        if (comCarrier()) comSendChar(uint8_t(screen[i]));
        ASSERT_FALSE(comCharReady()) << "a key at output byte " << i;
      }
      while (part < parts) answer();
      waitForKey();
      ASSERT_FALSE(comCharReady());
      std::string sent = drain(caller);
      if (sent.size() > wire.size()) sent.erase(0, sent.size() - wire.size());  // the greeting, once
      EXPECT_EQ(sent, wire);
    }
  }
  ASSERT_EQ(::write(caller, "k", 1), 1);
  waitForKey();
  ASSERT_TRUE(comCharReady());
  EXPECT_EQ(comReadChar(), 'k');
  EXPECT_FALSE(comCharReady());
}

INSTANTIATE_TEST_SUITE_P(Drivers, TelnetPortTest, ::testing::Values(int16_t(1), int16_t(0)),
                         [](const auto& info) { return info.param ? "Fossil" : "Uart"; });

}  // namespace
