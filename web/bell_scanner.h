// Finds the console's bell in its terminal stream: a BEL byte, except one
// that ends an OSC string (a shell setting the terminal's title).
#pragma once

#include <string_view>

namespace web {

class BellScanner {
 public:
  // How many bells the bytes hold; a string may span calls.
  unsigned feed(std::string_view bytes);

 private:
  enum class State { text, escape, string, stringEscape } state_ = State::text;
};

}  // namespace web
