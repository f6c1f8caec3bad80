// What rezadi-web answers to each request: the page and its files, log-in
// and log-out, the nodes as JSON, and whether a request may become a
// node's WebSocket. No I/O here; server.cpp carries the bytes.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <string>
#include <string_view>

#include "web/consoles.h"
#include "web/login_secret.h"
#include "web/sessions.h"
#include "web/static_files.h"

namespace web {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

struct Reply {
  explicit Reply(Response r = {}) : response(std::move(r)) {}
  Response response;
  Clock::duration delay{};    // a failed log-in is answered late
  std::string webSocketNode;  // set: the request becomes this node's WebSocket
};

constexpr std::string_view kSessionCookie = "rezadi_session";

class Site {
 public:
  using Log = std::function<void(const std::string&)>;
  Site(LoginSecret secret, Consoles& consoles, StaticFiles files, bool tls, Log log);

  Reply handle(const Request& request, const std::string& peer, Clock::time_point now);

 private:
  Reply login(const Request& request, const std::string& peer, Clock::time_point now);
  Reply logout(const Request& request);
  Reply webSocket(const Request& request, std::string_view node, Clock::time_point now);
  bool loggedIn(const Request& request, Clock::time_point now);

  LoginSecret secret_;
  Consoles& consoles_;
  StaticFiles files_;
  bool tls_;
  Log log_;
  Sessions sessions_;
  LoginThrottle throttle_;
};

// The headers every response carries, the WebSocket handshake's too: the
// page runs only its own scripts and is framed by no other site.
void addSecurityHeaders(http::fields& fields);
// An error answer, plain text, with the security headers.
Response errorResponse(http::status status, unsigned version, std::string_view why);

// Pieces of requests.
std::string_view cookieValue(std::string_view header, std::string_view name);
std::string formValue(std::string_view body, std::string_view name);
// Whether an Origin header names the site of the Host header (scheme
// aside; a missing port is the scheme's own).
bool sameOrigin(std::string_view origin, std::string_view host);

}  // namespace web
