// What the sysop sees, as an RGB picture: the renderer shared by the window
// console and the PNG snapshots (--snapshot=FILE.png).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3, top row first
};

// Graphics mode: 640 x 350 through the palette. Text mode: 80 x 25 cells of
// the 8 x 16 code page 437 font (640 x 400) in the 16 text colours, with the
// cursor in its shape.
Picture renderScreen(const pc::ScreenView& view);
bool writePng(const Picture& picture, const std::string& path);

// Asks for a snapshot at the next present; safe in a signal handler.
void requestSnapshot();
// A console that writes path at each present that follows a request, then
// passes everything on to inner.
std::unique_ptr<pc::Console> withSnapshots(std::unique_ptr<pc::Console> inner, std::string path);

}  // namespace host
