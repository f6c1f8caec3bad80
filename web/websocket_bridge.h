// A node's WebSocket (/ws/NODE): the console's bytes to the browser as
// binary messages, the browser's messages to the console as keys, the way
// rezadi --attach passes a terminal's keys (Ctrl-] q detaches, Ctrl-]
// Ctrl-] sends one Ctrl-]). A template on the transport: TCP, TLS, and the
// fuzz target's in-memory stream.
#pragma once

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <string>

#include "host/attach.h"
#include "web/consoles.h"
#include "web/site.h"

namespace web {

namespace websocket = boost::beast::websocket;

// What the browser is told when the console is not, or no longer, its own.
// Codes 4000-4999 are the application's; 1000 is a detach.
constexpr auto kConsoleGone = websocket::close_code(4000);
constexpr size_t kLargestKeyMessage = 64 * 1024;

template <class Stream>
class WebSocketBridge : public ConsoleViewer, public std::enable_shared_from_this<WebSocketBridge<Stream>> {
 public:
  WebSocketBridge(Stream&& stream, Consoles& consoles, std::string node, websocket::stream_base::timeout timeouts)
      : ws_(std::move(stream)), consoles_(consoles), node_(std::move(node)) {
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& r) { addSecurityHeaders(r); }));
    ws_.read_message_max(kLargestKeyMessage);
    ws_.binary(true);
  }
  ~WebSocketBridge() override {
    if (tap_) tap_->leave();
  }

  void run(Request request) {
    ws_.async_accept(request, [self = this->shared_from_this()](const boost::system::error_code& ec) {
      if (!ec) self->accepted();
    });
  }

  void show(std::string_view bytes) override {
    if (closing_) return;
    out_.assign(bytes);
    writing_ = true;
    ws_.async_write(boost::asio::buffer(out_), [self = this->shared_from_this()](const boost::system::error_code& ec,
                                                                                 size_t) {
      self->writing_ = false;
      if (ec) return self->leave();
      if (self->closeWanted_) return self->close();
      self->tap_->shown();
    });
  }

  void ended(std::string_view why) override {
    tap_.reset();
    closeWith(kConsoleGone, why);
  }

 private:
  void accepted() {
    std::string why;
    tap_ = consoles_.open(node_, this->weak_from_this(), why);
    if (!tap_) return closeWith(kConsoleGone, why);
    read();
  }

  void read() {
    ws_.async_read(in_, [self = this->shared_from_this()](const boost::system::error_code& ec, size_t) {
      if (ec) return self->leave();  // the browser has gone
      std::string message = boost::beast::buffers_to_string(self->in_.data());
      self->in_.consume(self->in_.size());
      std::string keys;
      bool detach = self->input_.take(message.data(), message.size(), keys);
      if (self->tap_) self->tap_->type(keys);
      if (!detach) return self->read();
      self->leave();
      self->closeWith(websocket::close_code::normal, "detached");
    });
  }

  void leave() {
    if (tap_) tap_->leave();
    tap_.reset();
  }

  void closeWith(websocket::close_code code, std::string_view why) {
    if (closing_ || closeWanted_) return;
    reason_ = websocket::close_reason(code, why.substr(0, 120));
    closeWanted_ = true;
    if (!writing_) close();
  }

  void close() {
    closing_ = true;
    ws_.async_close(reason_, [self = this->shared_from_this()](const boost::system::error_code&) {});
  }

  websocket::stream<Stream> ws_;
  Consoles& consoles_;
  std::string node_;
  std::shared_ptr<ConsoleTap> tap_;
  boost::beast::flat_buffer in_;
  std::string out_;
  host::AttachInput input_;
  websocket::close_reason reason_;
  bool writing_ = false, closeWanted_ = false, closing_ = false;
};

}  // namespace web
