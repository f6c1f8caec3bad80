// rezadi-web's listening socket and its connections: HTTP/1.1 over TCP or
// TLS (Boost.Beast), each request answered by the Site, and the requests
// the Site lets through become a node's WebSocket.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <memory>

#include "web/consoles.h"
#include "web/options.h"
#include "web/site.h"

namespace web {

class Server {
 public:
  static constexpr long kMostConnections = 128;

  // tls: nullptr for plain HTTP.
  Server(boost::asio::io_context& io, Site& site, Consoles& consoles, boost::asio::ssl::context* tls);
  // Binds and listens; the port it got (for port 0). A std::runtime_error
  // when it cannot.
  uint16_t listen(const ListenAddress& address);

 private:
  void accept();

  boost::asio::io_context& io_;
  Site& site_;
  Consoles& consoles_;
  boost::asio::ssl::context* tls_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<char> live_ = std::make_shared<char>();  // each connection holds a copy
};

// The TLS context of a certificate chain and its key (PEM files).
boost::asio::ssl::context makeTlsContext(const std::string& cert, const std::string& key);

}  // namespace web
