/*
 * Carries the RIP drawing values from their fields to the graphics library, and the drawing
 * position both ways.
 */
#include "rip/rip_drawing_state.h"

// Apart from the viewport, only fields change here; the caller has to pass the colours and styles
// on to the library.
void RipDrawingState::reset() {
  viewLeft = viewTop = 0;
  viewRight = 639;
  viewBottom = 349;
  savedX = savedY = 0;
  setViewport(0, 0, 639, 349, 1);
  clearViewport();
  bkColor = 0;
  drawColor = 7;
  textFont = 0;
  charSize = 1;
  textDirection = 0;
  lineStyle = 0;
  userPattern = 0;
  thickness = 1;
  fillPattern = 1;
  fillColor = 15;
}

void RipDrawingState::useViewport() const {
  setViewport(viewLeft, viewTop, viewRight, viewBottom, 1);
  // The move has to come second, since setViewport puts the position at the new viewport's origin.
  moveTo(savedX, savedY);
}

void RipDrawingState::keepPosition() {
  savedX = int16_t(getX());
  savedY = int16_t(getY());
}

// The user pattern as RIPterm draws it: bit 0 is the line's first pixel, as
// in the library.
void RipDrawingState::applyLineStyle() const { setLineStyle(lineStyle, userPattern, thickness); }

void RipDrawingState::restore() const {
  setTextJustify(LEFT_TEXT, TOP_TEXT);
  setColor(drawColor);
  applyLineStyle();
  setFillStyle(fillPattern, fillColor);
}
