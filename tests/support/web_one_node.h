// The site's view of the console sockets for tests that need only one node
// to name: node1 exists, and opening it is refused.
#pragma once

#include <memory>
#include <string>

#include "web/consoles.h"

namespace web_test {

constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

class OneNode : public web::Consoles {
 public:
  bool has(const std::string& node) const override { return node == "node1"; }
  std::shared_ptr<web::ConsoleTap> open(const std::string&, std::weak_ptr<web::ConsoleViewer>,
                                        std::string& why) override {
    why = "not here";
    return nullptr;
  }
  std::string nodesJson() const override { return R"({"nodes":[]})"; }
};

}  // namespace web_test
