#include "web/bell_scanner.h"

namespace web {

unsigned BellScanner::feed(std::string_view bytes) {
  unsigned bells = 0;
  for (char c : bytes) {
    switch (state_) {
      case State::text:
        if (c == '\a') ++bells;
        else if (c == '\x1b') state_ = State::escape;
        break;
      case State::stringEscape:
        if (c == '\\') {
          state_ = State::text;
          break;
        }
        [[fallthrough]];  // an ESC that ends no string starts a sequence
      case State::escape:
        // OSC, DCS, APC, PM and SOS strings run to BEL or ESC backslash.
        if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') state_ = State::string;
        else if (c == '\a') ++bells, state_ = State::text;
        else if (c != '\x1b') state_ = State::text;
        else state_ = State::escape;
        break;
      case State::string:
        if (c == '\a') state_ = State::text;
        else if (c == '\x1b') state_ = State::stringEscape;
        break;
    }
  }
  return bells;
}

}  // namespace web
