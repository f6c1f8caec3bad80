// rezadi-web: the sysop's console in a web browser. It serves one page that
// shows the nodes of --consoles=DIR (each a door's unix: console) and a
// terminal for the node the sysop opens.
#include <signal.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <optional>

#include "host/host.h"
#include "web/console_directory.h"
#include "web/node_board.h"
#include "web/options.h"
#include "web/server.h"
#include "web/site.h"

namespace {

constexpr const char* kUsage =
    "usage: rezadi-web [--listen=HOST:PORT] --consoles=DIR [--token-file=F] [--tls-cert=C --tls-key=K]\n"
    "  --listen=HOST:PORT  where to listen (127.0.0.1:8023; port 0 picks a free one)\n"
    "  --consoles=DIR      the directory of the doors' console sockets (DIR/NAME.sock)\n"
    "  --token-file=F      the log-in secret (~/.config/rezadi/web-token), made at first start\n"
    "  --tls-cert=C --tls-key=K  serve HTTPS with this certificate chain and key (PEM)\n"
    "  --help, --version\n";

void logLine(const std::string& line) { std::fprintf(stderr, "rezadi-web: %s\n", line.c_str()); }

// The address a browser would use for the one the server listens on.
std::string linkHost(const std::string& host) {
  std::string name = host;
  // A wildcard address says where to listen but is nothing a browser can open, so the machine's
  // own name stands in, or localhost if it has none.
  if (host == "0.0.0.0" || host == "::") {
    char buf[256] = {};
    // The buffer is zeroed and its last byte held back, so even a cut-off name ends in a zero.
    name = gethostname(buf, sizeof buf - 1) == 0 && buf[0] ? buf : "localhost";
  }
  // An IPv6 address needs brackets before a port can follow: ::1 gives [::1]:8023.
  return name.find(':') != std::string::npos ? "[" + name + "]" : name;
}

}  // namespace

int main(int argc, char** argv) {
  web::Options options;
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    // These two are looked for before parsing, so they work even when the required --consoles is
    // missing.
    for (const std::string& arg : args) {
      if (arg == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (arg == "--version") {
        std::puts("rezadi-web 2.0");
        return 0;
      }
    }
    options = web::parseOptions(args);
    web::checkConsoleDirectory(options.consoles);
  } catch (const host::UsageError& e) {
    std::fprintf(stderr, "rezadi-web: %s\n", e.what());
    // Exit code 2 is for a wrong command line or directory, 1 for failures after that.
    return 2;
  }
  // Writing to a connection the other side has closed then returns an error instead of ending the
  // program.
  signal(SIGPIPE, SIG_IGN);
  try {
    bool made = false;
    web::LoginSecret secret = web::LoginSecret::loadOrMake(options.tokenFile, made);
    // The text is copied now because secret is moved into the site below. It stays empty unless
    // the secret is new.
    std::string link = made ? secret.text() : "";
    web::StaticFiles files = web::StaticFiles::load(web::installedDataDirectory());

    // Declared before the objects that use it, and therefore destroyed after them.
    boost::asio::io_context io;
    std::optional<boost::asio::ssl::context> tls;
    if (options.tls()) tls.emplace(web::makeTlsContext(options.tlsCert, options.tlsKey));
    web::NodeBoard board(io, options.consoles);
    web::Site site(std::move(secret), board, std::move(files), options.tls(), logLine);
    web::Server server(io, site, board, tls ? &*tls : nullptr);
    // The returned port is the one to show, since port 0 asks for a free one.
    uint16_t port = server.listen(options.listen);
    board.start();

    std::string host = linkHost(options.listen.host);
    logLine("listening on " + host + ":" + std::to_string(port));
    if (!options.tls() && !web::isLoopback(options.listen.host))
      logLine("warning: listening beyond this machine without TLS: the log-in secret and the consoles cross the "
          "network in the clear; give --tls-cert and --tls-key, or listen on 127.0.0.1 behind a TLS proxy");
    // The secret goes after the '#', a part of the address that browsers do not send in the
    // request.
    if (made)
      logLine("log in at " + std::string(options.tls() ? "https" : "http") + "://" + host + ":" + std::to_string(port) +
          "/#login=" + link + " (shown this once; the secret is in " + options.tokenFile + ")");

    boost::asio::signal_set stop(io, SIGINT, SIGTERM, SIGHUP);
    // Stopping makes run() return, so the objects above are destroyed in the normal way and the
    // exit code is 0.
    stop.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
    io.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rezadi-web: %s\n", e.what());
    return 1;
  }
  return 0;
}
