/*
 * Decides the answer to each HTTP request and leaves the sending to the connection. Site::handle
 * picks by path: log-in, log-out, the node list, a node's WebSocket or a static file. The Reply it
 * returns can ask for more than sending: delay holds it back, and webSocketNode turns the
 * connection into a console. login opens the session that loggedIn later finds through the cookie,
 * and it feeds throttle_, which makes an address wait after a failure.
 */
#include "web/site.h"

#include <algorithm>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>

#include "web/console_directory.h"

namespace web {
namespace {

// default-src 'none' forbids each kind of source that has no entry of its own, so a page that
// needs a new kind must get one here. base-uri, form-action and frame-ancestors do not fall back
// to default-src and are therefore spelled out.
constexpr std::string_view kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
    "img-src 'self' data:; font-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

Response answer(http::status status, const Request& request, std::string_view type, std::string body) {
  Response r{status, request.version()};
  addSecurityHeaders(r);
  r.set(http::field::content_type, type);
  r.body() = std::move(body);
  r.keep_alive(request.keep_alive());
  // Comes last because it sets Content-Length from the finished body.
  r.prepare_payload();
  return r;
}

// errorResponse asks for the connection to close, which suits a request that could not be read.
// This one was read whole, so the client's own wish is put back and the connection can serve the
// next request.
Reply refuse(http::status status, const Request& request, std::string_view why) {
  Reply reply{errorResponse(status, request.version(), why)};
  reply.response.keep_alive(request.keep_alive());
  return reply;
}

Reply onlyMethod(const Request& request, http::verb verb) {
  Reply reply = refuse(http::status::method_not_allowed, request, "this page answers " +
                                                                     std::string(http::to_string(verb)) + " only");
  reply.response.set(http::field::allow, http::to_string(verb));
  return reply;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for a negative char, hence the cast.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void addSecurityHeaders(http::fields& fields) {
  fields.set("Content-Security-Policy", kPolicy);
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("X-Frame-Options", "DENY");
  fields.set("Referrer-Policy", "no-referrer");
  fields.set(http::field::cache_control, "no-store");
}

Response errorResponse(http::status status, unsigned version, std::string_view why) {
  Response r{status, version};
  addSecurityHeaders(r);
  r.set(http::field::content_type, "text/plain; charset=utf-8");
  r.body() = "rezadi-web: " + std::string(why) + "\n";
  r.keep_alive(false);
  r.prepare_payload();
  return r;
}

// The result points into header and must not outlive it. A missing cookie and an empty one both
// give an empty view; of two with the same name the first wins.
std::string_view cookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The size test makes sure pair[name.size()] exists. The '=' test makes the name match whole:
    // a search for "sid" passes over "sid2=x", whose fourth character is '2'.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
      return pair.substr(name.size() + 1);
  }
  return {};
}

std::string formValue(std::string_view body, std::string_view name) {
  while (!body.empty()) {
    size_t end = body.find('&');
    std::string_view pair = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (pair.size() < name.size() + 1 || pair.substr(0, name.size()) != name || pair[name.size()] != '=') continue;
    std::string value;
    for (size_t i = name.size() + 1; i < pair.size(); ++i) {
      char c = pair[i];
      int high = 0, low = 0;
      if (c == '+') {
        // "a%2Bb+c" becomes "a+b c": 2 and B give 2 * 16 + 11 = 43, a plus sign, while the bare
        // plus is a space. A '%' without two hex digits after it is kept as it stands.
        value += ' ';
      } else if (c == '%' && i + 2 < pair.size() && (high = hexDigit(pair[i + 1])) >= 0 &&
                 (low = hexDigit(pair[i + 2])) >= 0) {
        value += char(high * 16 + low);
        i += 2;
      } else {
        value += c;
      }
    }
    return value;
  }
  return {};
}

bool sameOrigin(std::string_view origin, std::string_view host) {
  std::string o = lower(origin), h = lower(host);
  std::string port;
  if (o.rfind("http://", 0) == 0) o.erase(0, 7), port = ":80";
  else if (o.rfind("https://", 0) == 0) o.erase(0, 8), port = ":443";
  else return false;
  auto withPort = [&](std::string authority) {
    size_t bracket = authority.rfind(']');
    size_t colon = authority.rfind(':');
    // The colons inside an IPv6 address are no port separator, so only one after the bracket
    // counts: "[::1]" gets the default port added, "[::1]:8023" stays.
    bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    return hasPort ? authority : authority + port;
  };
  if (o.empty() || h.empty() || o.find_first_of("/?#@ ") != std::string::npos) return false;
  return withPort(o) == withPort(h);
}

Site::Site(LoginSecret secret, Consoles& consoles, StaticFiles files, bool tls, Log log)
    : secret_(std::move(secret)), consoles_(consoles), files_(std::move(files)), tls_(tls), log_(std::move(log)) {}

bool Site::loggedIn(const Request& request, Clock::time_point now) {
  auto cookie = request.find(http::field::cookie);
  if (cookie == request.end()) return false;
  std::string_view id = cookieValue(cookie->value(), kSessionCookie);
  return !id.empty() && sessions_.valid(id, now);
}

Reply Site::handle(const Request& request, const std::string& peer, Clock::time_point now) {
  std::string_view target = request.target();
  // Without a '?' find gives npos and the whole target is the path. The node name after "/ws/" is
  // used as sent, with no percent-decoding.
  std::string_view path = target.substr(0, target.find('?'));
  if (path == "/login") return login(request, peer, now);
  if (path == "/logout") return logout(request);
  if (path.substr(0, 4) == "/ws/") return webSocket(request, path.substr(4), now);
  if (path == "/api/nodes") {
    if (request.method() != http::verb::get) return onlyMethod(request, http::verb::get);
    if (!loggedIn(request, now)) return refuse(http::status::unauthorized, request, "log in first");
    return Reply(answer(http::status::ok, request, "application/json", consoles_.nodesJson()));
  }
  // Static files need no session; the node list and the consoles do.
  if (const StaticFile* file = files_.find(std::string(path))) {
    if (request.method() != http::verb::get) return onlyMethod(request, http::verb::get);
    return Reply(answer(http::status::ok, request, file->contentType, file->body));
  }
  return refuse(http::status::not_found, request, "no such page");
}

Reply Site::login(const Request& request, const std::string& peer, Clock::time_point now) {
  if (request.method() != http::verb::post) return onlyMethod(request, http::verb::post);
  auto origin = request.find(http::field::origin);
  if (origin != request.end() && !sameOrigin(origin->value(), request[http::field::host]))
    return refuse(http::status::forbidden, request, "a log-in from another site");
  // Checked before the secret is compared, so during the wait even the right secret is refused.
  // Such an attempt does not count as another failure.
  if (auto wait = throttle_.waitLeft(peer, now); wait > Clock::duration::zero()) {
    // Rounded up, so that a client obeying Retry-After does not come back early: 1.2 s left is
    // told as 2.
    auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    log_("log-in from " + peer + " refused unread: too many failed attempts, " + std::to_string(seconds) +
         " s to wait");
    Reply reply = refuse(http::status::too_many_requests, request, "too many failed log-ins: wait and try again");
    reply.response.set(http::field::retry_after, std::to_string(seconds));
    return reply;
  }
  if (!secret_.matches(formValue(request.body(), "token"))) {
    unsigned inARow = 0;
    Reply reply = refuse(http::status::forbidden, request, "wrong log-in secret");
    // failed records the wait at once, while the reply is held back for the same time. A second
    // attempt on another connection therefore meets waitLeft above instead of a free try.
    reply.delay = throttle_.failed(peer, now, inARow);
    log_("failed log-in from " + peer + " (" + std::to_string(inARow) + " in a row)");
    return reply;
  }
  throttle_.succeeded(peer);
  log_("log-in from " + peer);
  // After a 303 the browser fetches "/" with GET, so reloading that page does not send the secret
  // again.
  Reply reply{answer(http::status::see_other, request, "text/plain; charset=utf-8", "logged in\n")};
  reply.response.set(http::field::location, "/");
  // Max-Age equals the session's lifetime, 30 days or 2592000 s. HttpOnly keeps the id from page
  // scripts. Secure is added only under TLS, as browsers would not send such a cookie back over
  // plain HTTP.
  reply.response.set(http::field::set_cookie, std::string(kSessionCookie) + "=" + sessions_.open(now) +
                                                  "; Path=/; Max-Age=" +
                                                  std::to_string(std::chrono::seconds(Sessions::kLifetime).count()) +
                                                  "; HttpOnly; SameSite=Strict" + (tls_ ? "; Secure" : ""));
  return reply;
}

Reply Site::logout(const Request& request) {
  if (request.method() != http::verb::post) return onlyMethod(request, http::verb::post);
  auto origin = request.find(http::field::origin);
  if (origin != request.end() && !sameOrigin(origin->value(), request[http::field::host]))
    return refuse(http::status::forbidden, request, "a log-out from another site");
  // Without a cookie there is nothing to close, and the answer is the same.
  if (auto cookie = request.find(http::field::cookie); cookie != request.end())
    sessions_.close(cookieValue(cookie->value(), kSessionCookie));
  Reply reply{answer(http::status::see_other, request, "text/plain; charset=utf-8", "logged out\n")};
  reply.response.set(http::field::location, "/");
  // Max-Age=0 makes the browser drop the cookie. Name and Path must stay as login sets them, or
  // the browser would keep the old one.
  reply.response.set(http::field::set_cookie, std::string(kSessionCookie) +
                                                  "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict" +
                                                  (tls_ ? "; Secure" : ""));
  return reply;
}

Reply Site::webSocket(const Request& request, std::string_view node, Clock::time_point now) {
  if (!boost::beast::websocket::is_upgrade(request))
    return refuse(http::status::upgrade_required, request, "a node's console is a WebSocket");
  if (!loggedIn(request, now)) return refuse(http::status::unauthorized, request, "log in first");
  // A page of another site may open a WebSocket here with the sysop's
  // cookie; only the page's own may.
  auto origin = request.find(http::field::origin);
  // A missing Origin is refused here, whereas login and logout let it pass; browsers send one with
  // each WebSocket handshake.
  if (origin == request.end() || !sameOrigin(origin->value(), request[http::field::host]))
    return refuse(http::status::forbidden, request, "a console is opened from its own page only");
  std::string name(node);
  // The name comes from the request, so its form is checked before the look-up.
  if (!validNodeName(name) || !consoles_.has(name)) return refuse(http::status::not_found, request, "no such node");
  Reply reply;
  // A name here is the sign for HttpConnection to hand its stream to the bridge; response stays
  // unused.
  reply.webSocketNode = std::move(name);
  return reply;
}

}  // namespace web
