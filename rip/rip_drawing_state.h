// The drawing values of a RIP scene: colours, text and line styles, the fill,
// the graphics viewport with the position kept while text is shown, the
// palette a reset puts back, and the place of a text block.
#pragma once

#include <cstdint>

#include "pc/graphics.h"

struct RipDrawingState {
  // The whole screen as the viewport, cleared, and the values a RIP terminal
  // starts with.
  void reset();
  // The graphics viewport and position, when graphics take over from text.
  void useViewport() const;
  // Notes the graphics position before text takes the viewport.
  void keepPosition();
  void applyLineStyle() const;
  // Colour, line and fill back in the library after a button drew its own.
  void restore() const;

  int16_t bkColor = 0;
  int16_t drawColor = 7;
  int16_t textFont = 0, charSize = 1, textDirection = 0;
  int16_t lineStyle = 0;
  uint16_t userPattern = 0;
  int16_t thickness = 1;
  int16_t fillPattern = 1, fillColor = 15;
  int16_t writeMode = 0;
  int16_t viewLeft = 0, viewTop = 0, viewRight = 639, viewBottom = 349;
  int16_t savedX = 0, savedY = 0;
  PALETTETYPE savedPalette = {};
  int16_t blockView[4] = {};
  int16_t blockX = 0, blockY = 0, blockLine = 0;
};
