// Text blocks: lines of graphics text stacked in a rectangle, each left-aligned
// or spread over the block's full width.
#include <cstring>

#include "pc/graphics.h"
#include "rip/rip_emulator.h"

void RIPEMULATORCLASS::cmdBeginTextBlock(const char* p, int16_t) {
  drawing.blockView[0] = drawing.viewLeft;
  drawing.blockView[1] = drawing.viewTop;
  drawing.blockView[2] = drawing.viewRight;
  drawing.blockView[3] = drawing.viewBottom;
  // The position and viewport from before the block are kept for cmdEndTextBlock.
  drawing.blockX = int16_t(getX());
  drawing.blockY = int16_t(getY());
  drawing.blockLine = 0;
  drawing.viewLeft = int16_t(decodeBase36(p, 2));
  drawing.viewTop = int16_t(decodeBase36(p + 2, 2));
  drawing.viewRight = int16_t(decodeBase36(p + 4, 2));
  drawing.viewBottom = int16_t(decodeBase36(p + 6, 2));
  setViewport(drawing.viewLeft, drawing.viewTop, drawing.viewRight, drawing.viewBottom, 1);
  drawing.savedX = drawing.savedY = 0;
}

void RIPEMULATORCLASS::cmdTextBlockLine(const char* p, int16_t len) {
  int16_t justify = int16_t(decodeBase36(p, 1));
  char text[kRipCommandSize];
  std::memcpy(text, p + 1, size_t(len));  // with the terminator
  int y = textHeight(text) * drawing.blockLine;
  // Counted before the returns below, so a blank line still takes up its row.
  ++drawing.blockLine;
  if (justify == 0) {
    outTextXY(0, y, text);
    return;
  }
  int n = int(std::strlen(text));
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  if (n == 0) return;
  int lead = 0;
  while (text[lead] == ' ') ++lead;
  int prefix = 0;
  // The indent is drawn at its natural width and left out of the spreading.
  if (lead > 0) {
    char spaces[kRipCommandSize];
    std::memcpy(spaces, text, size_t(lead));
    spaces[lead] = '\0';
    outTextXY(0, y, spaces);
    prefix = textWidth(spaces);
  }
  // A block from 100 to 299 with an indent of 8 leaves 200 - 8 = 192 pixels.
  int avail = (drawing.viewRight - drawing.viewLeft + 1) - prefix;
  if (avail == 0) return;
  const char* rest = text + lead;
  int count = n - lead;
  int widths[kRipCommandSize];
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    char one[2] = {rest[i], '\0'};
    widths[i] = textWidth(one);
    sum += widths[i];
  }
  while (sum < avail && count >= 2)
    for (int i = 0; i < count - 1 && sum < avail; ++i) {
      // Hands out the missing pixels one at a time from the left, but none to the last character,
      // so that its right edge meets the block's. Five characters 180 wide in 192 get 12 extra, 3
      // for each of the first four. A single character leaves nothing to widen, and without the
      // count check the outer loop would never end; text already too wide keeps its own widths.
      ++widths[i];
      ++sum;
    }
  int x = prefix;
  for (int i = 0; i < count; ++i) {
    char one[2] = {rest[i], '\0'};
    outTextXY(x, y, one);
    x += widths[i];
  }
}

void RIPEMULATORCLASS::cmdEndTextBlock(const char*, int16_t) {
  drawing.viewLeft = drawing.blockView[0];
  drawing.viewTop = drawing.blockView[1];
  drawing.viewRight = drawing.blockView[2];
  drawing.viewBottom = drawing.blockView[3];
  drawing.savedX = drawing.blockX;
  drawing.savedY = drawing.blockY;
  drawing.useViewport();
}
