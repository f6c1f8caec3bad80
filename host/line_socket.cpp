// tcp:HOST:PORT and listen:HOST:PORT.
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/line_fd.h"
#include "host/lines.h"

namespace host {
namespace {

struct HostPort {
  std::string host, port;
};

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:23" gives host "::1" and port
// "23", the brackets removed for the resolver. An empty host is accepted, an empty port is not.
HostPort split(const std::string& kind, const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size())
    throw UsageError(kind + ": takes HOST:PORT, not '" + text + "'");
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return {host, text.substr(colon + 1)};
}

// Owns the resolver's list, so it is freed on each return and also when a UsageError leaves the
// caller.
struct AddressList {
  addrinfo* list = nullptr;
  ~AddressList() {
    if (list) freeaddrinfo(list);
  }
};

void resolve(const std::string& kind, const HostPort& hp, int flags, AddressList& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  // A null host lets the resolver choose: the wildcard address with AI_PASSIVE (listen), the
  // loopback address without it (tcp).
  int rc = getaddrinfo(hp.host.empty() ? nullptr : hp.host.c_str(), hp.port.c_str(), &hints, &out.list);
  if (rc != 0) throw UsageError(kind + ":" + hp.host + ":" + hp.port + ": " + gai_strerror(rc));
}

// Our own batching already makes the blocks; small echoes must not wait.
void noDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::string numericName(const sockaddr* sa, socklen_t len) {
  char host[NI_MAXHOST], port[NI_MAXSERV];
  // Numeric flags keep this from waiting on a reverse name lookup.
  if (getnameinfo(sa, len, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  std::string h = host;
  // Brackets keep an IPv6 address apart from the port, in the form split() accepts.
  if (h.find(':') != std::string::npos) h = "[" + h + "]";
  return h + ":" + port;
}

}  // namespace

// Tries the resolved addresses in order and keeps the first that connects. The socket is a
// blocking one, so this waits for each attempt; if all fail, the message gives the last error.
std::unique_ptr<pc::LineEndpoint> makeTcpLine(const std::string& hostPort, pc::Clock& clock) {
  HostPort hp = split("tcp", hostPort);
  AddressList addresses;
  resolve("tcp", hp, 0, addresses);
  int error = 0;
  for (addrinfo* a = addresses.list; a; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      noDelay(fd);
      return std::make_unique<FdLine>(fd, fd, clock);
    }
    // Saved before close(), which may change errno.
    error = errno;
    close(fd);
  }
  throw UsageError("tcp:" + hostPort + ": " + std::strerror(error));
}

std::unique_ptr<pc::LineEndpoint> makeListenLine(const std::string& hostPort, pc::Clock& clock) {
  HostPort hp = split("listen", hostPort);
  AddressList addresses;
  resolve("listen", hp, AI_PASSIVE, addresses);
  int listener = -1, error = 0;
  for (addrinfo* a = addresses.list; a && listener < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    int one = 1;
    // Lets the port be bound again while connections from an earlier run are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1) == 0) {
      listener = fd;
    } else {
      error = errno;
      close(fd);
    }
  }
  if (listener < 0) throw UsageError("listen:" + hostPort + ": " + std::strerror(error));

  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // Asks for the address really bound: with port 0 the system picks one, and the message must show
  // that number.
  getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &len);
  std::fprintf(stderr, "listening on %s\n", numericName(reinterpret_cast<sockaddr*>(&bound), len).c_str());
  std::fflush(stderr);

  int fd;
  // A signal that interrupts the wait does not end it; other errors do.
  while ((fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) < 0 && errno == EINTR) {
  }
  // Taken before close() can overwrite errno; it is meaningful only when fd is negative.
  error = errno;
  close(listener);  // one caller only
  if (fd < 0) throw UsageError("listen:" + hostPort + ": " + std::strerror(error));
  noDelay(fd);
  return std::make_unique<FdLine>(fd, fd, clock);
}

}  // namespace host
