// What the site answers, request by request: the routes and their refusals,
// the log-in with its cookie and its throttle, the pieces of requests it
// reads (cookies, form fields, Origin against Host), and the policy header
// on every answer.
#include <gtest/gtest.h>

#include "tests/support/web_one_node.h"
#include "web/site.h"

namespace {

using web_test::kSecret;
using web_test::OneNode;

using namespace std::chrono_literals;
namespace http = boost::beast::http;


// Calls the site's handle directly, with no network in between. Time stands still unless a test
// moves now_ on, so waits can be checked to the second. log_ and nodes_ are declared before site_
// because members are built in that order and destroyed in reverse, and the site is given both.
class SiteTest : public ::testing::Test {
 protected:
  SiteTest() : site_(web::LoginSecret(kSecret), nodes_, files(), false, [this](const std::string& l) { log_ += l + "\n"; }) {}

  static web::StaticFiles files() {
    web::StaticFiles f;
    // The page is the single static file, so any other path outside the site's own routes must
    // give 404.
    f.add("/", {"text/html", "<html>"});
    return f;
  }

  web::Reply send(http::verb method, const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {},
                  const std::string& body = "") {
    // 11 means HTTP/1.1. Each request names the same Host, which the Origin in the socket cases
    // has to match, and comes from the same address, so failed log-ins add up in one count.
    web::Request r{method, target, 11};
    r.set(http::field::host, "127.0.0.1:8023");
    for (auto& [name, value] : headers) r.set(name, value);
    r.body() = body;
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    r.prepare_payload();
    return site_.handle(r, "192.0.2.7", now_);
  }

  std::string logIn() {
    web::Reply r = send(http::verb::post, "/login", {}, std::string("token=") + kSecret);
    EXPECT_EQ(r.response.result(), http::status::see_other);
    std::string cookie(r.response[http::field::set_cookie]);
    // Keeps the name=value part before the first semicolon, which is what a browser sends back in
    // its Cookie header.
    return cookie.substr(0, cookie.find(';'));
  }

  std::string log_;
  OneNode nodes_;
  web::Site site_;
  web::Clock::time_point now_ = web::Clock::time_point() + 1000h;
};

TEST_F(SiteTest, AnswersEveryRouteAndRefusesWhatItMustWithAClearStatus) {
  std::string cookie = logIn();
  std::vector<std::pair<std::string, std::string>> upgrade = {
      {"Connection", "Upgrade"}, {"Upgrade", "websocket"}, {"Sec-WebSocket-Version", "13"},
      {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}, {"Cookie", cookie}, {"Origin", "http://127.0.0.1:8023"}};
  // Takes one header out of an otherwise complete upgrade request, so each refusal can have just
  // that one cause.
  auto without = [&](const std::string& name) {
    auto h = upgrade;
    std::erase_if(h, [&](auto& p) { return p.first == name; });
    return h;
  };
  struct Case {
    const char* what;
    http::verb method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    http::status status;
  } cases[] = {
      {"the page", http::verb::get, "/", {}, http::status::ok},
      {"the page with a query", http::verb::get, "/?x=1", {}, http::status::ok},
      {"the page by POST", http::verb::post, "/", {}, http::status::method_not_allowed},
      {"no such page", http::verb::get, "/etc/passwd", {}, http::status::not_found},
      {"nodes without a session", http::verb::get, "/api/nodes", {}, http::status::unauthorized},
      {"nodes", http::verb::get, "/api/nodes", {{"Cookie", "a=b; " + cookie}}, http::status::ok},
      {"nodes by POST", http::verb::post, "/api/nodes", {{"Cookie", cookie}}, http::status::method_not_allowed},
      {"a node's socket", http::verb::get, "/ws/node1", upgrade, http::status::ok},
      {"a socket without the upgrade", http::verb::get, "/ws/node1", {{"Cookie", cookie}},
       http::status::upgrade_required},
      {"a socket without a session", http::verb::get, "/ws/node1", without("Cookie"), http::status::unauthorized},
      {"a socket without an Origin", http::verb::get, "/ws/node1", without("Origin"), http::status::forbidden},
      {"an unknown node", http::verb::get, "/ws/node2", upgrade, http::status::not_found},
      {"a node up the tree", http::verb::get, "/ws/../node1", upgrade, http::status::not_found},
      {"a node named with a slash", http::verb::get, "/ws/x/node1", upgrade, http::status::not_found},
      {"log-in by GET", http::verb::get, "/login?token=x", {}, http::status::method_not_allowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    web::Reply r = send(c.method, c.target, c.headers);
    // An accepted socket is reported through webSocketNode, so there is no status or policy header
    // to compare; for all other cases that name must be empty.
    if (c.status == http::status::ok && c.target.rfind("/ws/", 0) == 0) {
      EXPECT_EQ(r.webSocketNode, "node1");
      continue;
    }
    EXPECT_TRUE(r.webSocketNode.empty());
    EXPECT_EQ(r.response.result(), c.status);
    EXPECT_NE(r.response["Content-Security-Policy"].find("script-src 'self'"), std::string::npos);
  }
}

TEST_F(SiteTest, LogInSetsAStrictCookieAndLogOutEndsTheSession) {
  web::Reply r = send(http::verb::post, "/login", {}, std::string("token=") + kSecret);
  EXPECT_EQ(r.response[http::field::location], "/");
  std::string cookie(r.response[http::field::set_cookie]);
  EXPECT_NE(cookie.find("; HttpOnly; SameSite=Strict"), std::string::npos);
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "Secure only under TLS";
  std::string session = cookie.substr(0, cookie.find(';'));
  EXPECT_EQ(send(http::verb::get, "/api/nodes", {{"Cookie", session}}).response.result(), http::status::ok);
  EXPECT_EQ(send(http::verb::post, "/logout", {{"Cookie", session}}).response.result(), http::status::see_other);
  // The same cookie is sent again after the log-out, so the session must have ended on the server
  // and not merely in the browser.
  EXPECT_EQ(send(http::verb::get, "/api/nodes", {{"Cookie", session}}).response.result(), http::status::unauthorized);
  EXPECT_NE(log_.find("log-in from 192.0.2.7"), std::string::npos);
}

TEST_F(SiteTest, FailedLogInsWaitLongerEachTimeAndAreLogged) {
  // The wait doubles with each failure. The right secret sent in between is turned away without
  // adding to the count, or the second round would not get two seconds. Moving the clock by
  // exactly the wait must be enough for the next attempt to be looked at.
  for (int wait : {1, 2, 4, 8}) {
    web::Reply r = send(http::verb::post, "/login", {}, "token=wrong");
    EXPECT_EQ(r.response.result(), http::status::forbidden);
    EXPECT_EQ(r.delay, std::chrono::seconds(wait));
    // Until the wait is over no attempt is looked at, not even a right one.
    web::Reply early = send(http::verb::post, "/login", {}, std::string("token=") + kSecret);
    EXPECT_EQ(early.response.result(), http::status::too_many_requests);
    EXPECT_EQ(early.response[http::field::retry_after], std::to_string(wait));
    now_ += std::chrono::seconds(wait);
  }
  EXPECT_NE(log_.find("failed log-in from 192.0.2.7 (4 in a row)"), std::string::npos);
  EXPECT_EQ(log_.find("wrong"), std::string::npos) << "a tried secret is never logged";
  logIn();
  EXPECT_EQ(send(http::verb::post, "/login", {}, "token=wrong").delay, 1s) << "a log-in starts the count anew";
}

TEST(LoginThrottle, TheWaitStopsGrowingAtAMinute) {
  web::LoginThrottle throttle;
  web::Clock::time_point now{};
  unsigned inARow = 0;
  web::Clock::duration wait{};
  // Doubling without a limit would reach 2^19 seconds at the twentieth failure. The throttle
  // counts all failures reported to it, even at one and the same instant; holding back early
  // attempts is done through waitLeft.
  for (int i = 0; i < 20; ++i) wait = throttle.failed("a", now, inARow);
  EXPECT_EQ(wait, web::LoginThrottle::kLongestWait);
  EXPECT_EQ(inARow, 20u);
  EXPECT_EQ(throttle.waitLeft("b", now), web::Clock::duration::zero()) << "each address waits for its own";
}

TEST(Sessions, EndAfterTheirLifetimeAndTheOldestGoesWhenTooMany) {
  web::Sessions sessions;
  web::Clock::time_point now{};
  std::string first = sessions.open(now);
  EXPECT_EQ(first.size(), 64u);
  EXPECT_TRUE(sessions.valid(first, now));
  // The lifetime's end is exclusive: at exactly kLifetime the session is over.
  EXPECT_FALSE(sessions.valid(first, now + web::Sessions::kLifetime));
  std::string oldest = sessions.open(now);
  // Together with oldest this makes kMost sessions at later and later times, so oldest just fits.
  // One more pushes it out, and as validity is asked for at now, age cannot be the reason.
  for (size_t i = 1; i < web::Sessions::kMost; ++i) sessions.open(now + std::chrono::seconds(i));
  EXPECT_TRUE(sessions.valid(oldest, now));
  sessions.open(now + 1h);
  EXPECT_FALSE(sessions.valid(oldest, now));
}

TEST(RequestPieces, OriginMustNameTheHostsSite) {
  struct {
    const char *origin, *host;
    // Scheme and host are compared without regard to case, and a missing port stands for the
    // scheme's own, 443 for https and 80 for http. Port 80231 begins with 8023 but is another
    // port. A trailing slash or a user name makes the origin malformed, and an empty Host matches
    // nothing.
    bool same;
  } cases[] = {
      {"http://127.0.0.1:8023", "127.0.0.1:8023", true},
      {"HTTP://LocalHost:8023", "localhost:8023", true},
      {"https://bbs.example.org", "bbs.example.org", true},
      {"https://bbs.example.org", "bbs.example.org:443", true},
      {"http://bbs.example.org:80", "bbs.example.org", true},
      {"http://[::1]:8023", "[::1]:8023", true},
      {"https://bbs.example.org", "bbs.example.org:8023", false},
      {"http://evil.example", "127.0.0.1:8023", false},
      {"http://127.0.0.1:80231", "127.0.0.1:8023", false},
      {"http://127.0.0.1:8023/", "127.0.0.1:8023", false},
      {"http://user@127.0.0.1:8023", "127.0.0.1:8023", false},
      {"null", "127.0.0.1:8023", false},
      {"file://", "", false},
      {"http://127.0.0.1:8023", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(web::sameOrigin(c.origin, c.host), c.same) << c.origin << " / " << c.host;
}

TEST(RequestPieces, CookiesAndFormFields) {
  // The name must match as a whole: "xrezadi_session" merely ends in it, and a name without "="
  // has no value.
  EXPECT_EQ(web::cookieValue("a=1; rezadi_session=abc; b=2", "rezadi_session"), "abc");
  EXPECT_EQ(web::cookieValue("xrezadi_session=abc", "rezadi_session"), "");
  EXPECT_EQ(web::cookieValue("rezadi_session", "rezadi_session"), "");
  // %2B becomes a plus and a bare plus becomes a space. "%4" lacks its second digit, so it is kept
  // as written, as are "%zz" and a lone "%" further down.
  EXPECT_EQ(web::formValue("a=1&token=x%2By+z%4", "token"), "x+y z%4");
  EXPECT_EQ(web::formValue("tokens=1&token=", "token"), "");
  EXPECT_EQ(web::formValue("token=%zz%", "token"), "%zz%");
}

}  // namespace
