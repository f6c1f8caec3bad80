// Line endpoints over real descriptors: buffering, slow peers, hang-ups and
// the command-line words.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/line_fd.h"

namespace {

// The door end is handed to a line by number. The destructor closes only the caller end, and a
// test that hangs up early sets it to -1 so the number is not closed twice.
struct SocketPair {
  int door = -1, caller = -1;
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~SocketPair() {
    if (caller >= 0) close(caller);
  }
};

// Collects until 50 ms pass with nothing new or the peer closes. An empty result can mean either.
std::string readAvailable(int fd) {
  std::string s;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) return s;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return s;
    s.append(buffer, size_t(n));
  }
}

// These two helpers hide the system calls of the same name inside this namespace, so raw
// descriptor access below is spelled ::read and ::write.
void write(pc::LineEndpoint& line, const std::string& s) {
  line.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Makes one read of at most 4096 bytes. Empty means nothing waiting or a hang-up, and only
// carrier() tells which.
std::string read(pc::LineEndpoint& line) {
  uint8_t buffer[4096];
  size_t n = line.read(buffer, sizeof buffer);
  return std::string(reinterpret_cast<char*>(buffer), n);
}

TEST(LineTest, DescriptorLineWritesOnlyWhenFlushed) {
  SocketPair sp;
  auto line = host::makeLine("fd:" + std::to_string(sp.door));
  write(*line, "hello");
  EXPECT_EQ(readAvailable(sp.caller), "");
  line->flush();
  EXPECT_EQ(readAvailable(sp.caller), "hello");
  // The line marks the inherited descriptor close-on-exec, so programs started later do not hold
  // the caller's connection open.
  EXPECT_EQ(fcntl(sp.door, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

TEST(LineTest, InputAndCarrierUntilThePeerCloses) {
  SocketPair sp;
  auto line = host::makeLine("fd:" + std::to_string(sp.door));
  EXPECT_EQ(read(*line), "");
  EXPECT_TRUE(line->carrier());
  ASSERT_EQ(::write(sp.caller, "key", 3), 3);
  EXPECT_EQ(read(*line), "key");
  close(sp.caller);
  sp.caller = -1;
  // The hang-up is met by this read, so it comes before the carrier check.
  EXPECT_EQ(read(*line), "");
  EXPECT_FALSE(line->carrier());
  EXPECT_EQ(line->waitFd(), -1) << "a dead descriptor must not wake every wait";
}

// Here no read takes place; the failed output alone has to drop carrier. A SIGPIPE with its
// default action would end the whole test process.
TEST(LineTest, WritingToAPeerThatLeftDropsCarrierQuietly) {
  SocketPair sp;
  auto line = host::makeLine("fd:" + std::to_string(sp.door));
  close(sp.caller);
  sp.caller = -1;
  write(*line, std::string(100, 'x'));
  line->flush();
  EXPECT_FALSE(line->carrier());
}

// Pushes 3 MiB through a socket with a small send buffer, so output is constantly cut short and
// must resume at the right byte.
TEST(LineTest, SlowPeerGetsEveryByteInOrder) {
  SocketPair sp;
  int small = 4096;
  setsockopt(sp.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  auto line = host::makeLine("fd:" + std::to_string(sp.door));
  std::string sent;
  // i * 31 alone repeats every 256 bytes; the i / 977 term shifts the pattern slowly, so a lost or
  // swapped block shows up even when its size is a multiple of 256.
  for (int i = 0; i < 3 * 1024 * 1024; ++i) sent.push_back(char(i * 31 + i / 977));
  std::string got;
  std::thread reader([&] {
    char buffer[1000];
    while (got.size() < sent.size()) {
      ssize_t n = ::read(sp.caller, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, size_t(n));
      // Pauses for a millisecond about once per 100000 bytes, which lets the socket fill up
      // against the writer.
      if (got.size() % 100000 < 1000) usleep(1000);
    }
  });
  for (size_t at = 0; at < sent.size(); at += 1000) {
    // The writer behaves as a door with flow control does: it hands over 1000 bytes, then flushes
    // until the line will take more.
    write(*line, sent.substr(at, 1000));
    while (!line->clearToSend()) line->flush();
  }
  while (line->carrier() && got.size() < sent.size()) line->flush();
  reader.join();
  // Compared as a bool so that a failure prints two sizes instead of 3 MiB of text.
  EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size();
}

// wantsWrite() is false with nothing queued and true while a flush has left bytes behind. Carrier
// stays up meanwhile, as a slow peer is not yet a lost one.
TEST(LineTest, UnfinishedOutputAsksToWakeWhenThePeerReads) {
  SocketPair sp;
  auto line = host::makeLine("fd:" + std::to_string(sp.door));
  EXPECT_FALSE(line->wantsWrite());
  write(*line, std::string(512 * 1024, 'w'));  // below the size at which a write itself waits
  line->flush();  // nobody reads: gives up, keeps the rest
  EXPECT_TRUE(line->wantsWrite());
  EXPECT_TRUE(line->carrier());
  std::string got;
  std::thread reader([&] {
    while (got.size() < 512u * 1024) {
      std::string chunk = readAvailable(sp.caller);
      // An empty chunk means 50 ms without data, which ends the reader instead of letting it hang
      // if output stops.
      if (chunk.empty()) break;
      got += chunk;
    }
  });
  while (line->wantsWrite()) line->flush();
  reader.join();
  EXPECT_EQ(got.size(), 512u * 1024);
}

// 400 KiB cannot fit the small send buffer and nobody reads, so output stalls. After 200 ms,
// beyond the 100 ms limit, carrier drops and clearToSend() turns true, so a loop that waits for
// room to send comes to an end.
TEST(LineTest, APeerThatTakesNothingForTooLongIsGone) {
  SocketPair sp;
  int small = 4096;
  setsockopt(sp.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  host::FdLine line(sp.door, sp.door, host::monotonicClock());
  line.setGiveUpAfter(100);
  write(line, std::string(400 * 1024, 'z'));
  EXPECT_FALSE(line.clearToSend()) << "the door's flow control holds its output";
  EXPECT_TRUE(line.carrier());
  usleep(200 * 1000);
  EXPECT_FALSE(line.carrier());
  EXPECT_TRUE(line.clearToSend()) << "nothing waits for a peer that is gone";
  close(sp.door);
}

// A clock that moves only when told.
class ManualClock : public pc::Clock {
 public:
  uint64_t monotonicMs() override { return now; }
  std::tm localTime() override { return {}; }
  // Returns at once and leaves the time alone, so waiting on this clock never uses up part of the
  // two minutes.
  void wait(const std::vector<const pc::Waitable*>&, int) override {}
  uint64_t now = 0;
};

// The limit is exclusive: at exactly 120000 ms without progress carrier holds, and at 120001 it is
// gone. The test takes no real two minutes, which also proves that the line reads the given clock.
TEST(LineTest, TheTwoMinuteGiveUpRunsOnTheClockTheLineIsGiven) {
  SocketPair sp;
  int small = 4096;
  setsockopt(sp.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  // Declared before the line and so destroyed after it, as the line is given this clock to use.
  ManualClock clock;
  auto line = host::makeLine("fd:" + std::to_string(sp.door), clock);
  write(*line, std::string(400 * 1024, 'z'));
  EXPECT_FALSE(line->clearToSend());
  clock.now += 120'000;
  EXPECT_TRUE(line->carrier()) << "two minutes without progress, not yet more";
  clock.now += 1;
  EXPECT_FALSE(line->carrier());
  close(sp.door);
}

// In telnet 0xFF introduces a command, so a data byte of that value is doubled on the wire and
// halved again on input. The option request must be answered and must not reach the door as data.
TEST(LineTest, TelnetSuffixEscapesAndNegotiates) {
  SocketPair sp;
  auto line = host::makeLine("fd:" + std::to_string(sp.door) + ",telnet");
  write(*line, "a\xff");
  line->flush();
  std::string wire = readAvailable(sp.caller);
  ASSERT_GE(wire.size(), 3u);
  // Only the tail is compared, because the line's own negotiation goes out ahead of the data.
  EXPECT_EQ(wire.substr(wire.size() - 3), "a\xff\xff");
  EXPECT_EQ(wire.substr(0, 3), "\xff\xfb\x01") << "WILL ECHO first";
  std::string input = "\xff\xfd\x18x\xff\xffy";  // DO TERMINAL-TYPE, data
  ASSERT_EQ(::write(sp.caller, input.data(), input.size()), ssize_t(input.size()));
  usleep(10000);
  EXPECT_EQ(read(*line), "x\xffy");
  // The read has to come first, since that is where the caller's request is met; the flush then
  // makes sure the refusal is sent.
  line->flush();
  EXPECT_EQ(readAvailable(sp.caller), "\xff\xfc\x18") << "WONT TERMINAL-TYPE";
}

// The BBS gives COM1 with telnet; the drop file names COM2, left at the
// same descriptor. Both ports must be the one telnet line: a second, raw
// reader would hand the door the caller's negotiation as keys.
TEST(LineTest, PortsOnOneDescriptorAreOneLineWithOneTelnet) {
  // Telnet is named on one port and then on the other, since the result must not depend on which
  // port carries the suffix.
  for (bool telnetOnCom1 : {true, false}) {
    SCOPED_TRACE(telnetOnCom1 ? "COM1 says telnet" : "COM2 says telnet");
    SocketPair sp;
    std::string fd = "fd:" + std::to_string(sp.door);
    auto lines = host::makeLines({telnetOnCom1 ? fd + ",telnet" : fd, telnetOnCom1 ? fd : fd + ",telnet", "none", "none"});
    write(*lines[1], "x");
    lines[1]->flush();
    lines[0]->flush();
    std::string wire = readAvailable(sp.caller);
    EXPECT_EQ(wire.find("\xff\xfb\x01"), 0u) << "WILL ECHO first";
    EXPECT_EQ(wire.find("\xff\xfb\x01", 1), std::string::npos) << "one greeting";
    EXPECT_EQ(wire.substr(wire.size() - 1), "x");
    // The length is given because two of the five commands end in a zero byte, where a plain C
    // string would stop.
    const std::string reply("\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x03\xff\xfb\x00", 15);
    ASSERT_EQ(::write(sp.caller, reply.data(), reply.size()), ssize_t(reply.size()));
    usleep(10000);
    // Both ports are read, as negotiation leaking through either of them would turn into keys.
    EXPECT_EQ(read(*lines[1]), "");
    EXPECT_EQ(read(*lines[0]), "");
    ASSERT_EQ(::write(sp.caller, "k", 1), 1);
    usleep(10000);
    EXPECT_EQ(read(*lines[1]), "k");
  }
}

// stdio reads descriptor 0: a port on fd:0 beside it is the same line.
TEST(LineTest, StdioAndDescriptorZeroAreOneLine) {
  // Runs in a child process, because standard input and output are replaced and the test runner
  // needs its own. The exit code brings the result back: 0 only if there was one greeting and one
  // reader.
  EXPECT_EXIT(
      {
        SocketPair sp;
        dup2(sp.door, STDIN_FILENO);
        dup2(sp.door, STDOUT_FILENO);
        auto lines = host::makeLines({"stdio", "fd:0,telnet", "none", "none"});
        write(*lines[0], "x");
        lines[0]->flush();
        lines[1]->flush();
        std::string wire = readAvailable(sp.caller);
        bool oneTelnet = wire.find("\xff\xfb\x01") == 0 && wire.find("\xff\xfb\x01", 1) == std::string::npos &&
                         wire.back() == 'x';
        ASSERT_EQ(::write(sp.caller, "\xff\xfd\x01k", 4), 4);
        usleep(10000);
        bool oneReader = read(*lines[1]) == "k" && read(*lines[0]).empty();
        std::_Exit(oneTelnet && oneReader ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LineTest, PortsOnOneDescriptorMustAgreeOnTelnet) {
  SocketPair sp;
  std::string fd = "fd:" + std::to_string(sp.door);
  // Ports are matched by descriptor number and not by text: for descriptor 7, "fd:7" and "fd:07"
  // are the same line, so telnet on one and raw on the other is a conflict.
  EXPECT_THROW(host::makeLines({fd + ",telnet", "none", "fd:0" + std::to_string(sp.door) + ",raw", "none"}),
               host::UsageError);
  // A port without a suffix has no say and follows the one that has.
  auto lines = host::makeLines({fd + ",raw", fd, "none", "none"});
  ASSERT_EQ(::write(sp.caller, "\xff\xfd\x01", 3), 3);
  usleep(10000);
  EXPECT_EQ(read(*lines[1]), "\xff\xfd\x01") << "raw for both";
}

// With ",raw" there is neither greeting nor doubling, and bytes that look like a telnet command
// arrive as data.
TEST(LineTest, RawDescriptorCarries0xFFUnchanged) {
  SocketPair sp;
  auto line = host::makeLine("fd:" + std::to_string(sp.door) + ",raw");
  write(*line, "\xff\xff");
  line->flush();
  EXPECT_EQ(readAvailable(sp.caller), "\xff\xff");
  ASSERT_EQ(::write(sp.caller, "\xff\xfd\x01", 3), 3);
  usleep(10000);
  EXPECT_EQ(read(*line), "\xff\xfd\x01");
}

TEST(LineTest, TcpConnects) {
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(server, 1), 0);
  socklen_t len = sizeof a;
  // The server was bound to port 0, so the system picked a free one; this call finds out which.
  getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
  // The connection completes in the listen queue, so one thread can connect first and accept
  // afterwards.
  auto line = host::makeLine("tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
  int peer = accept(server, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  write(*line, "over tcp");
  line->flush();
  EXPECT_EQ(readAvailable(peer), "over tcp");
  close(peer);
  close(server);
}

// The slave descriptor refers to the same terminal as the device the line opens by name, so the
// settings the line makes can be read back through it.
TEST(LineTest, SerialDeviceTakesSpeedAndFormatAndLosesCarrierWithItsPeer) {
  int master, slave;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto line = host::makeLine(std::string("serial:") + name);
  line->setSpeed(2400);
  line->setFormat(7, 'E', 2);
  termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
  // A pty keeps the stop bits; it forces 8 data bits without parity itself.
  EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
  EXPECT_EQ(t.c_cflag & HUPCL, 0u) << "closing must not hang up";
  // With echo on, the caller's bytes would be sent back; in canonical mode they would be held
  // until a line end.
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
  write(*line, "mod\xff");
  line->flush();
  EXPECT_EQ(readAvailable(master), "mod\xff");
  EXPECT_TRUE(line->carrier());
  // The line has its own open descriptor for the device, so it is still there to notice the peer's
  // close.
  close(slave);
  close(master);
  EXPECT_EQ(read(*line), "");
  EXPECT_FALSE(line->carrier()) << "a pty whose peer closed reads as EIO";
}

// What a caller's pty reads like: its keys arrive one by one, with
// nothing to read in between.
std::string readWhenTyped(pc::LineEndpoint& line, int fd) {
  pollfd p{fd, POLLIN, 0};
  // Waits up to a second for a byte or a hang-up, since either may reach the slave side a little
  // after the master acts.
  poll(&p, 1, 1000);
  return read(line);
}

// A BBS that runs its door on a pseudo-terminal: with nothing typed a read
// finds nothing, even on a terminal set to return at once (VMIN 0); only the
// pty's other side closing is a hang-up.
TEST(LineTest, TerminalWithNothingTypedKeepsCarrierUntilItsOtherSideCloses) {
  // With VMIN 0 an idle terminal makes read() return 0, which on other descriptors means the end.
  // The line must tell the two apart, so both settings run through the same steps.
  for (bool returnAtOnce : {false, true}) {
    SCOPED_TRACE(returnAtOnce ? "VMIN 0" : "VMIN 1");
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    cfmakeraw(&t);
    // Set after cfmakeraw, which puts its own value in VMIN.
    t.c_cc[VMIN] = returnAtOnce ? 0 : 1;
    t.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    auto line = host::makeLine("fd:" + std::to_string(slave));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read(*line), "");
    EXPECT_TRUE(line->carrier());
    ASSERT_EQ(::write(master, "k", 1), 1);
    EXPECT_EQ(readWhenTyped(*line, slave), "k");
    EXPECT_TRUE(line->carrier());
    close(master);
    EXPECT_EQ(readWhenTyped(*line, slave), "");
    EXPECT_FALSE(line->carrier());
    close(slave);
  }
}

TEST(LineTest, StdioOnATerminalWaitsForKeys) {
  // Exit codes 2 and 3 mean the pty could not be set up or written to, 1 means a check failed, and
  // 0 that the idle, typed and hung-up stages all came out right.
  EXPECT_EXIT(
      {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::_Exit(2);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        auto line = host::makeLine("stdio");
        bool waits = read(*line).empty() && read(*line).empty() && line->carrier();
        if (::write(master, "q", 1) != 1) std::_Exit(3);
        bool typed = readWhenTyped(*line, STDIN_FILENO) == "q";
        close(master);
        bool hungUp = readWhenTyped(*line, STDIN_FILENO).empty() && !line->carrier();
        std::_Exit(waits && typed && hungUp ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LineTest, NoneHasNoCarrier) {
  auto line = host::makeLine("none");
  EXPECT_FALSE(line->carrier());
}

// The rows cover a missing or malformed number, a descriptor that is not open, a missing port, a
// device that cannot be opened, an unknown kind, and options on kinds that do not take them.
TEST(LineTest, BadWordsAreUsageErrors) {
  for (const char* spec : {"fd:", "fd:x1", "fd:99999", "tcp:nohostport", "serial:", "serial:/nonexistent/tty",
                           "carrier-pigeon", "stdio,fast", "none,telnet"})
    EXPECT_THROW(host::makeLine(spec), host::UsageError) << spec;
}

}  // namespace
