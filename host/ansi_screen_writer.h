// Turns the machine's 80 x 25 text screen into an ANSI/UTF-8 terminal stream:
// a full paint first, then only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

class AnsiScreenWriter {
 public:
  // Forget what the terminal shows; the next frame is painted whole.
  void invalidate() { painted_ = false; }
  // Appends to out what brings the terminal from the last frame to view.
  // Returns false when nothing changed.
  bool frame(const pc::ScreenView& view, std::string& out);

 private:
  void moveTo(int row, int col, std::string& out);
  void attribute(uint8_t attr, bool blink, std::string& out);

  std::array<uint8_t, 4000> shown_{};
  bool painted_ = false;
  int row_ = 0, col_ = 0;  // terminal cursor as we left it, 0 unknown
  int attr_ = -1;
  int cursorRow_ = 0, cursorCol_ = 0;
  bool cursorVisible_ = false;
};

}  // namespace host
