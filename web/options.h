// rezadi-web's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct ListenAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 8023;
};

struct Options {
  ListenAddress listen;
  std::string consoles;   // the directory of the doors' console sockets
  std::string tokenFile;  // the log-in secret
  std::string tlsCert, tlsKey;
  bool tls() const { return !tlsCert.empty(); }
};

// "HOST:PORT" or "[IPV6]:PORT"; a bad one is a host::UsageError.
ListenAddress parseListenAddress(const std::string& text);
// The words after the program's name (--help and --version are main's).
Options parseOptions(const std::vector<std::string>& args);
// $XDG_CONFIG_HOME/rezadi/web-token, else ~/.config/rezadi/web-token.
std::string defaultTokenFile();
// Whether a listening address is reachable from this machine only.
bool isLoopback(const std::string& host);

}  // namespace web
