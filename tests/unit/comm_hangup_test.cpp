// A caller who sends more than the driver takes in and then hangs up, while
// the door reads nothing: carrier drops at the door's next wait, with the
// caller's bytes still unread (the FOSSIL's buffer and the UART's queue are
// full, so the line is not read, only watched).
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "comm/comm.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "tests/support/sim.h"

namespace {

constexpr uint16_t kCom2 = 0x2F8;

class HangUpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int com = 1; com <= 2; ++com) {
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      caller[com - 1] = fds[1];
      pc::setLine(com, host::makeLine("fd:" + std::to_string(fds[0])));
    }
    sim::Setup setup;
    setup.lines[0] = false;
    sim::bootMachine(setup);
  }

  static void sendAndHangUp(int com) {
    std::string flood(6000, 'p');
    ASSERT_EQ(::write(caller[com - 1], flood.data(), flood.size()), ssize_t(flood.size()));
    close(caller[com - 1]);
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) delay(5);
  }

  static int caller[2];
};
int HangUpTest::caller[2] = {-1, -1};

TEST_F(HangUpTest, FossilBufferFull) {
  comSettings = ComSettings{};
  comSettings.baudRate = 38400;
  comSettings.comPort = 1;
  comSettings.useFossil = 1;
  comOpen(1);
  settle();
  ASSERT_TRUE(comCarrier());
  sendAndHangUp(1);
  settle();
  EXPECT_FALSE(comCarrier());
  EXPECT_TRUE(comCharReady()) << "what the caller sent before is still there";
  comClose();
}

// A program that polls the chip itself, and has not read yet.
TEST_F(HangUpTest, UartQueueFull) {
  outportb(kCom2 + 1, 0);     // no interrupts
  outportb(kCom2 + 4, 0x03);  // DTR, RTS: ready to receive
  settle();
  ASSERT_EQ(inportb(kCom2 + 6) & 0x80, 0x80);
  sendAndHangUp(2);
  settle();
  EXPECT_EQ(inportb(kCom2 + 6) & 0x80, 0x00) << "carrier detect";
  EXPECT_EQ(inportb(kCom2 + 5) & 0x01, 0x01) << "data ready";
}

}  // namespace
