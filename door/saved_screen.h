// A copy of the local screen taken before chat or the DOS shell.
#pragma once

#include <cstdint>

struct SavedScreen {
  uint8_t cells[4000];  // rows 1-25: character, attribute
  int16_t column, row;
  int16_t fg, bg;
};

void saveScreen(SavedScreen& saved);
// Both screens from the copy, colour strings and all, through the routing.
void repaintScreen(const SavedScreen& saved);
// Back to the noted colours and cursor after a repaint.
void returnToSaved(const SavedScreen& saved);
