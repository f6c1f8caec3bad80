// Arbitrary bytes from a browser on a node's WebSocket once it is open:
// Beast's framing and the bridge's handling of what comes through, with a
// console that paints on opening and records the keys. Never a crash or a
// hang, and nothing typed beyond what the messages held.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/websocket_bridge.h"

namespace {

namespace http = boost::beast::http;

struct Recorder : web::ConsoleTap {
  std::weak_ptr<web::ConsoleViewer> viewer;
  std::string typed;
  int paints = 0;
  bool left = false;
  void type(std::string_view keys) override { typed += keys; }
  void shown() override {
    if (++paints < 3)
      if (auto v = viewer.lock()) v->show("\x1b[2J\x1b[1;1Hscreen");
  }
  void leave() override { left = true; }
};

class OneNode : public web::Consoles {
 public:
  std::shared_ptr<Recorder> tap = std::make_shared<Recorder>();
  bool has(const std::string& node) const override { return node == "node1"; }
  std::shared_ptr<web::ConsoleTap> open(const std::string&, std::weak_ptr<web::ConsoleViewer> viewer,
                                        std::string&) override {
    tap->viewer = viewer;
    if (auto v = viewer.lock()) v->show("\x1b[?7l\x1b[0m\x1b[2J");
    return tap;
  }
  std::string nodesJson() const override { return "{}"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  boost::asio::io_context io;
  OneNode nodes;
  boost::beast::test::stream server(io), browser(io);
  server.connect(browser);
  server.append(std::string_view(reinterpret_cast<const char*>(data), size));
  server.close_remote();  // then the browser has gone

  web::Request request{http::verb::get, "/ws/node1", 11};
  request.set(http::field::host, "127.0.0.1:8023");
  request.set(http::field::upgrade, "websocket");
  request.set(http::field::connection, "Upgrade");
  request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  request.set(http::field::sec_websocket_version, "13");
  auto none = boost::beast::websocket::stream_base::timeout{boost::beast::websocket::stream_base::none(),
                                                            boost::beast::websocket::stream_base::none(), false};
  auto bridge = std::make_shared<web::WebSocketBridge<boost::beast::test::stream>>(std::move(server), nodes, "node1",
                                                                                   none);
  bridge->run(request);
  bridge.reset();
  io.run();
  if (nodes.tap->typed.size() > size) std::abort();
  if (!nodes.tap->left) std::abort();  // the console is let go
  return 0;
}
