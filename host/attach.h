// rezadi --attach's keyboard: what the sysop types goes to the door, except
// the client's own escape, Ctrl-]: Ctrl-] q (or Q) detaches, Ctrl-] Ctrl-]
// sends one Ctrl-], and Ctrl-] before any other key drops both.
#pragma once

#include <cstddef>
#include <string>

namespace host {

class AttachInput {
 public:
  static constexpr char kEscape = 0x1d;  // Ctrl-]
  // Appends to keys what data sends to the door. True once the sysop asked
  // to detach; the rest of data is not looked at.
  bool take(const char* data, size_t length, std::string& keys);

 private:
  bool escaped_ = false;  // a Ctrl-] came last, across calls too
};

}  // namespace host
