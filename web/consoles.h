// Between a browser's terminal and a node's console: what each side may
// ask of the other. One io_context thread runs both; nothing here locks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace web {

// The browser's side, as the node sees it.
class ConsoleViewer {
 public:
  virtual ~ConsoleViewer() = default;
  // Console bytes to pass on; the viewer calls ConsoleTap::shown() once they
  // have gone, and only then is it shown more.
  virtual void show(std::string_view bytes) = 0;
  // The node's console is no longer the viewer's (the door ended, or it
  // refused us): why, in a line.
  virtual void ended(std::string_view why) = 0;
};

// The node's side, as the browser that opened it sees it.
class ConsoleTap {
 public:
  virtual ~ConsoleTap() = default;
  virtual void type(std::string_view keys) = 0;
  virtual void shown() = 0;
  // The browser has gone; the node is free again.
  virtual void leave() = 0;
};

class Consoles {
 public:
  virtual ~Consoles() = default;
  virtual bool has(const std::string& node) const = 0;
  // The node's console for viewer, or nullptr and why not.
  virtual std::shared_ptr<ConsoleTap> open(const std::string& node, std::weak_ptr<ConsoleViewer> viewer,
                                           std::string& why) = 0;
  // GET /api/nodes.
  virtual std::string nodesJson() const = 0;
};

}  // namespace web
