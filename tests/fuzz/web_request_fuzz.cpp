// Arbitrary bytes as a request to rezadi-web, read as the server reads them
// (Beast's parser with the server's limits) and answered by the site: never
// a crash, always a status and the policy header, and neither the nodes nor
// a node's WebSocket without the session. An odd first byte adds the
// cookie of a logged-in session, so that what lies behind the log-in is
// reached too.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/web_one_node.h"
#include "web/site.h"

namespace {

using web_test::kSecret;
using web_test::OneNode;

namespace http = boost::beast::http;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  OneNode nodes;
  web::StaticFiles files;
  files.add("/", {"text/html", "<html>"});
  web::Site site(web::LoginSecret(kSecret), nodes, files, size % 3 == 0, [](const std::string&) {});
  web::Clock::time_point now{};

  std::string cookie;
  if (data[0] & 1) {
    web::Request login{http::verb::post, "/login", 11};
    login.body() = std::string("token=") + kSecret;
    std::string set(site.handle(login, "fuzz", now).response[http::field::set_cookie]);
    cookie = set.substr(0, set.find(';'));
    if (cookie.empty()) std::abort();
  }

  http::request_parser<http::string_body> parser;
  parser.header_limit(8 * 1024);
  parser.body_limit(4 * 1024);
  parser.eager(true);
  boost::system::error_code ec;
  const char* at = reinterpret_cast<const char*>(data) + 1;
  size_t left = size - 1;
  while (left > 0 && !parser.is_done()) {
    size_t used = parser.put(boost::asio::buffer(at, left), ec);
    if (ec == http::error::need_more) break;
    if (ec) return 0;  // the server answers 400, 413 or 431 and closes
    if (used == 0) break;
    at += used;
    left -= used;
  }
  if (!parser.is_done()) {
    parser.put_eof(ec);
    if (ec || !parser.is_done()) return 0;
  }
  web::Request request = parser.release();
  if (!cookie.empty()) request.set(http::field::cookie, cookie);
  web::Reply reply = site.handle(request, "fuzz", now);

  unsigned status = reply.response.result_int();
  if (!reply.webSocketNode.empty()) {
    if (cookie.empty() || reply.webSocketNode != "node1") std::abort();
  } else {
    if (status < 200 || status > 599) std::abort();
    if (reply.response["Content-Security-Policy"].find("script-src 'self'") == std::string::npos) std::abort();
    if (cookie.empty() && status == 200 && request.target().substr(0, 10) == "/api/nodes") std::abort();
  }
  return 0;
}
