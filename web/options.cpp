/*
 * Turns the command-line words into an Options and refuses bad input by throwing host::UsageError.
 * parseOptions splits each word at its first '=', hands --listen to parseListenAddress, and checks
 * the settings against each other once the words are read. It calls defaultTokenFile only when no
 * --token-file was given, so HOME may otherwise be missing.
 */
#include "web/options.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "host/host.h"

namespace web {

ListenAddress parseListenAddress(const std::string& text) {
  ListenAddress a;
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw host::UsageError("--listen wants HOST:PORT: " + text);
  a.host = text.substr(0, colon);
  if (a.host.size() > 2 && a.host.front() == '[' && a.host.back() == ']') a.host = a.host.substr(1, a.host.size() - 2);
  std::string port = text.substr(colon + 1);
  char* end = nullptr;
  // An empty port becomes -1, and the n < 0 test then stops before end, still null, is read.
  // "[::1]:8023" gives host "::1" and port 8023.
  long n = port.empty() ? -1 : std::strtol(port.c_str(), &end, 10);
  if (n < 0 || n > 65535 || *end != '\0' || a.host.empty())
    throw host::UsageError("--listen wants HOST:PORT: " + text);
  a.port = uint16_t(n);
  return a;
}

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (const std::string& arg : args) {
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (eq == std::string::npos || value.empty()) throw host::UsageError("unknown option or missing value: " + arg);
    if (name == "--listen") o.listen = parseListenAddress(value);
    else if (name == "--consoles") o.consoles = value;
    else if (name == "--token-file") o.tokenFile = value;
    else if (name == "--tls-cert") o.tlsCert = value;
    else if (name == "--tls-key") o.tlsKey = value;
    else throw host::UsageError("unknown option: " + name);
  }
  if (o.consoles.empty()) throw host::UsageError("--consoles=DIR is needed: the directory of the doors' console sockets");
  if (o.tlsCert.empty() != o.tlsKey.empty()) throw host::UsageError("--tls-cert and --tls-key go together");
  if (o.tokenFile.empty()) o.tokenFile = defaultTokenFile();
  return o;
}

std::string defaultTokenFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config == '/') base = config;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
  else throw host::UsageError("no HOME to keep the log-in secret in: give --token-file=F");
  return base + "/rezadi/web-token";
}

bool isLoopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace web
