// The commands of the clipboard and icons, and copies of screen rows.
#include <cstring>
#include <memory>
#include <new>

#include "pc/dosfile.h"
#include "pc/graphics.h"
#include "rip/rip_emulator.h"

namespace {

int16_t arg(const char* p, int i) { return int16_t(decodeBase36(p + 2 * i, 2)); }

// Rounds down to a multiple of 8, for negative v too: 13 gives 8 and -13 gives -16, because the
// remainder is first made non-negative (3 for -13).
int32_t floor8(int32_t v) { return v - ((v % 8 + 8) % 8); }

}  // namespace

void RIPEMULATORCLASS::cmdGetImage(const char* p, int16_t) {
  int16_t x0 = arg(p, 0), y0 = arg(p, 1), x1 = arg(p, 2), y1 = arg(p, 3);
  unsigned size = imageSize(x0, y0, x1, y1);
  if (size == 0xFFFF) return;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (!image) return;
  getImage(x0, y0, x1, y1, image.get(), size);
  clipboard.set(uint16_t(size), image.get());
}

void RIPEMULATORCLASS::cmdPutImage(const char* p, int16_t) {
  if (!clipboard.image()) return;
  // The two corners and the put mode take six of the seven digits; the last is not read.
  putImage(arg(p, 0), arg(p, 1), clipboard.image(), clipboard.size(), arg(p, 2));
}

void RIPEMULATORCLASS::cmdWriteIcon(const char* p, int16_t) {
  if (!clipboard.image()) return;
  char path[256];
  // The name starts after one digit that is not read.
  if (!clipboard.iconPath(path, p + 1, ".ICN")) return;
  DOSFILE* file = dosFopen(path, "wb");
  if (file == nullptr) return;
  dosFwrite(clipboard.image(), 1, clipboard.size(), file);
  dosFclose(file);
}

void RIPEMULATORCLASS::cmdLoadIcon(const char* p, int16_t) {
  // Counting from 0, digit 6 is the clipboard flag, 7 and 8 go unread and the name begins at 9, so
  // the table's minimum of 10 leaves it at least one character.
  clipboard.loadIcon(arg(p, 0), arg(p, 1), arg(p, 2), decodeBase36(p + 6, 1) != 0, p + 9, ".ICN");
}

void RIPEMULATORCLASS::cmdCopyRows(const char* p, int16_t) {
  int32_t x0 = arg(p, 0), y0 = arg(p, 1), x1 = arg(p, 2), y1 = arg(p, 3), dest = arg(p, 5);
  // A copy whose last row would pass 348 is dropped: ten rows fit at 339 but not at 340.
  if (dest + (y1 - y0 + 1) > 349) return;
  // The edges move outward to multiples of 8: x0 = 13 becomes 8 and x1 = 13 becomes 16.
  x0 = floor8(x0);
  x1 = -floor8(-x1);
  unsigned size = imageSize(int(x0), int(y0), int(x1), int(y1));
  if (size == 0xFFFF) return;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (!image) return;
  getImage(int(x0), int(y0), int(x1), int(y1), image.get(), size);
  putImage(int(x0), int(dest), image.get(), size, COPY_PUT);
}
