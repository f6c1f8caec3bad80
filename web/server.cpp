/*
 * Accepts TCP connections, reads HTTP requests from them and writes back what Site answers.
 * Server::accept makes an HttpConnection for an accepted socket, and that object loops through
 * readRequest, requestRead and write until the client or an error ends it, or until the reply
 * names a node and the stream moves to a WebSocketBridge. Each pending callback holds a shared_ptr
 * to its connection, which is freed when none is left. Site, Consoles and the TLS context are only
 * referred to, so they must outlive the connections.
 */
#include "web/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>

#include "web/websocket_bridge.h"

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr auto kRequestTime = std::chrono::seconds(30);  // a whole request, headers and body
constexpr size_t kLargestHeader = 8 * 1024;
constexpr size_t kLargestBody = 4 * 1024;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  HttpConnection(Stream&& stream, Site& site, Consoles& consoles, std::shared_ptr<char> live)
      : stream_(std::move(stream)), site_(site), consoles_(consoles), live_(std::move(live)),
        delay_(stream_.get_executor()) {
    error_code ec;
    // The port is left out of peer_, so LoginThrottle counts attempts from one address together,
    // whatever connection they come on. Passing ec keeps a client that has already gone from
    // throwing here.
    auto remote = beast::get_lowest_layer(stream_).socket().remote_endpoint(ec);
    peer_ = ec ? "unknown" : remote.address().to_string();
  }

  // Kept apart from the constructor because shared_from_this needs a shared_ptr that already owns
  // the object. If the handshake fails, its callback lets go of the last reference and the socket
  // closes.
  void start() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      beast::get_lowest_layer(stream_).expires_after(kRequestTime);
      stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](const error_code& ec) {
        if (!ec) self->readRequest();
      });
    } else {
      readRequest();
    }
  }

 private:
  void readRequest() {
    // A parser takes one message only, so each request gets a new one. buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kLargestHeader);
    parser_->body_limit(kLargestBody);
    beast::get_lowest_layer(stream_).expires_after(kRequestTime);
    http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](const error_code& ec, size_t) {
      self->requestRead(ec);
    });
  }

  void requestRead(const error_code& ec) {
    // The client closed, vanished or took too long, so no answer is written. Any other error gets
    // a reply with keep_alive off, after which write ends the connection.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::connection_reset ||
        ec == asio::error::eof || ec == asio::ssl::error::stream_truncated)
      return end();
    if (ec) {
      // A request that cannot be read is answered, then the connection ends.
      http::status status = ec == http::error::header_limit ? http::status::request_header_fields_too_large
                            : ec == http::error::body_limit ? http::status::payload_too_large
                                                            : http::status::bad_request;
      reply_ = Reply{errorResponse(status, 11, "a request that cannot be read: " + ec.message())};
      return write();
    }
    reply_ = site_.handle(parser_->get(), peer_, Clock::now());
    if (!reply_.webSocketNode.empty()) {
      // The WebSocket brings its own timeouts, so the TCP stream's deadline is switched off first.
      // After the move below the bridge has the stream, and this object must not use stream_
      // again.
      beast::get_lowest_layer(stream_).expires_never();
      auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
      auto bridge = std::make_shared<WebSocketBridge<Stream>>(std::move(stream_), consoles_, reply_.webSocketNode,
                                                              timeouts);
      bridge->run(parser_->release());
      return;
    }
    // Site sets a delay for a failed log-in. The timer holds back this connection alone and blocks
    // no thread.
    if (reply_.delay > Clock::duration::zero()) {
      delay_.expires_after(reply_.delay);
      delay_.async_wait([self = this->shared_from_this()](const error_code&) { self->write(); });
      return;
    }
    write();
  }

  void write() {
    // The deadline is set anew because a delay can outlast the old one: after a wait of 60 s the
    // 30 s given to the read are long over, and the write would time out.
    beast::get_lowest_layer(stream_).expires_after(kRequestTime);
    http::async_write(stream_, reply_.response, [self = this->shared_from_this()](const error_code& ec, size_t) {
      if (ec) return;
      if (self->reply_.response.keep_alive()) self->readRequest();
      else self->end();
    });
  }

  void end() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      // A TLS shutdown waits for the client's own closing message; five seconds bound that wait.
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
      stream_.async_shutdown([self = this->shared_from_this()](const error_code&) {});
    } else {
      error_code ignored;
      // Only the sending side is closed, so a reply already written still gets out.
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  // Must stay declared before delay_, whose timer is built from this stream's executor.
  Stream stream_;
  Site& site_;
  Consoles& consoles_;
  std::shared_ptr<char> live_;
  asio::steady_timer delay_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Reply reply_;
};

}  // namespace

Server::Server(asio::io_context& io, Site& site, Consoles& consoles, asio::ssl::context* tls)
    : io_(io), site_(site), consoles_(consoles), tls_(tls), acceptor_(io) {}

uint16_t Server::listen(const ListenAddress& address) {
  error_code ec;
  tcp::resolver resolver(io_);
  auto found = resolver.resolve(address.host, std::to_string(address.port),
                                tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) throw std::runtime_error("cannot listen on " + address.host + ": " + ec.message());
  // Only the first address found is bound, even when a name resolves to several.
  tcp::endpoint endpoint = *found.begin();
  acceptor_.open(endpoint.protocol(), ec);
  // Lets a restarted server bind while connections of its last run linger in TIME_WAIT, so it must
  // come before bind. Each step runs only if ec is still clear, and the error thrown is that of
  // the first failure.
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + address.host + ":" + std::to_string(address.port) + ": " +
                                   ec.message());
  accept();
  return acceptor_.local_endpoint().port();
}

void Server::accept() {
  acceptor_.async_accept([this](const error_code& ec, tcp::socket socket) {
    // Server holds one copy of live_ itself, hence the minus one below: with 128 HttpConnections
    // alive the count is 129, and the next socket is closed.
    if (!ec) {
      // Beyond the limit a connection is closed at once: descriptors stay
      // for the nodes' consoles.
      if (live_.use_count() - 1 >= kMostConnections) {
        error_code ignored;
        socket.close(ignored);
      } else if (tls_) {
        std::make_shared<HttpConnection<TlsStream>>(TlsStream(beast::tcp_stream(std::move(socket)), *tls_), site_,
                                                    consoles_, live_)
            ->start();
      } else {
        std::make_shared<HttpConnection<PlainStream>>(beast::tcp_stream(std::move(socket)), site_, consoles_, live_)
            ->start();
      }
    }
    // Each accept asks for the next, and a cancelled one ends the chain. The callback holds a bare
    // this, so the Server must outlive it.
    if (ec != asio::error::operation_aborted) accept();
  });
}

asio::ssl::context makeTlsContext(const std::string& cert, const std::string& key) {
  asio::ssl::context context(asio::ssl::context::tls_server);
  // With these versions off, TLS 1.2 is the oldest one left.
  context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                      asio::ssl::context::single_dh_use);
  error_code ec;
  context.use_certificate_chain_file(cert, ec);
  if (ec) throw std::runtime_error("--tls-cert " + cert + ": " + ec.message());
  context.use_private_key_file(key, asio::ssl::context::pem, ec);
  if (ec) throw std::runtime_error("--tls-key " + key + ": " + ec.message());
  return context;
}

}  // namespace web
