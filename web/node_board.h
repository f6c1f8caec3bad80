// The nodes of --consoles=DIR and their consoles. Each free node is watched
// (a client of its console that only hears the bell, so pages are heard and
// a sysop attaching elsewhere is not kept out); a browser that opens a node
// gets a connection of its own, which takes the watcher's place and is
// painted the whole screen; when it leaves, the node is watched again.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <map>
#include <memory>
#include <string>

#include "web/consoles.h"

namespace web {

class Node;

class NodeBoard : public Consoles {
 public:
  NodeBoard(boost::asio::io_context& io, std::string dir);
  ~NodeBoard() override;
  // Looks at the directory now and every second from then on.
  void start();

  bool has(const std::string& node) const override { return nodes_.count(node) != 0; }
  std::shared_ptr<ConsoleTap> open(const std::string& node, std::weak_ptr<ConsoleViewer> viewer,
                                   std::string& why) override;
  std::string nodesJson() const override;

 private:
  void scan();

  boost::asio::io_context& io_;
  std::string dir_;
  boost::asio::steady_timer rescan_;
  std::map<std::string, std::shared_ptr<Node>> nodes_;
};

}  // namespace web
