// The clipboard, icon files in the icon directory, and copies of screen rows.
#include <cstring>
#include <memory>
#include <new>

#include "pc/dosfile.h"
#include "pc/graphics.h"
#include "rip/rip_emulator.h"

namespace {

int16_t arg(const char* p, int i) { return int16_t(decodeBase36(p + 2 * i, 2)); }

int32_t floor8(int32_t v) { return v - ((v % 8 + 8) % 8); }

// Reads a whole icon file; its length counts in its low 16 bits only.
std::unique_ptr<uint8_t[]> readIcon(const char* path, uint16_t& size) {
  DOSFILE* file = dosFopen(path, "rb");
  if (file == nullptr) return nullptr;
  dosFseek(file, 0, SEEK_END);
  size = uint16_t(dosFtell(file));
  dosFseek(file, 0, SEEK_SET);
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (image) size = uint16_t(dosFread(image.get(), 1, size, file));
  dosFclose(file);
  return image;
}

}  // namespace

// Icon files live only in the icon directory: a name with a drive, a
// directory or ".." in it is refused.
bool RIPEMULATORCLASS::iconPath(char (&path)[256], const char* name, const char* extension) const {
  if (!ripPlainFileName(name)) return false;
  const char* suffix = std::strstr(name, extension) ? "" : extension;
  size_t need = std::strlen(iconDir) + std::strlen(name) + std::strlen(suffix);
  if (need >= sizeof path) return false;
  std::strcpy(path, iconDir);
  std::strcat(path, name);
  std::strcat(path, suffix);
  return true;
}

void RIPEMULATORCLASS::clearClipboard() {
  clipImage.reset();
  clipSize = 0;
}

void RIPEMULATORCLASS::setClipboard(uint16_t size, const uint8_t* image) {
  clearClipboard();
  if (size == 0) return;
  clipImage.reset(new (std::nothrow) uint8_t[size]);
  if (!clipImage) return;
  std::memcpy(clipImage.get(), image, size);
  clipSize = size;
}

void RIPEMULATORCLASS::loadIcon(int16_t x, int16_t y, int16_t mode, int16_t toClipboard,
                                const char* name, const char* extension) {
  char path[256];
  if (!iconPath(path, name, extension)) return;
  uint16_t size = 0;
  std::unique_ptr<uint8_t[]> image = readIcon(path, size);
  if (!image) return;
  putImage(x, y, image.get(), size, mode);
  if (toClipboard != 0) setClipboard(size, image.get());
}

void RIPEMULATORCLASS::iconSize(const char* name, int16_t& w, int16_t& h, int16_t& hasHighlight) {
  char path[256];
  hasHighlight = iconPath(path, name, ".HIC") && dosExists(path) ? 1 : 0;
  w = h = 0;
  if (!iconPath(path, name, ".ICN")) return;
  uint16_t size = 0;
  std::unique_ptr<uint8_t[]> image = readIcon(path, size);
  if (!image) return;
  if (size >= 4) {
    w = int16_t(image[0] | image[1] << 8);
    h = int16_t(image[2] | image[3] << 8);
  }
}

void RIPEMULATORCLASS::cmdGetImage(const char* p, int16_t) {
  int16_t x0 = arg(p, 0), y0 = arg(p, 1), x1 = arg(p, 2), y1 = arg(p, 3);
  unsigned size = imageSize(x0, y0, x1, y1);
  if (size == 0xFFFF) return;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (!image) return;
  getImage(x0, y0, x1, y1, image.get(), size);
  setClipboard(uint16_t(size), image.get());
}

void RIPEMULATORCLASS::cmdPutImage(const char* p, int16_t) {
  if (!clipImage) return;
  putImage(arg(p, 0), arg(p, 1), clipImage.get(), clipSize, arg(p, 2));
}

void RIPEMULATORCLASS::cmdWriteIcon(const char* p, int16_t) {
  if (!clipImage) return;
  char path[256];
  if (!iconPath(path, p + 1, ".ICN")) return;
  DOSFILE* file = dosFopen(path, "wb");
  if (file == nullptr) return;
  dosFwrite(clipImage.get(), 1, clipSize, file);
  dosFclose(file);
}

void RIPEMULATORCLASS::cmdLoadIcon(const char* p, int16_t) {
  loadIcon(arg(p, 0), arg(p, 1), arg(p, 2), int16_t(decodeBase36(p + 6, 1)), p + 9, ".ICN");
}

void RIPEMULATORCLASS::cmdCopyRows(const char* p, int16_t) {
  int32_t x0 = arg(p, 0), y0 = arg(p, 1), x1 = arg(p, 2), y1 = arg(p, 3), dest = arg(p, 5);
  if (dest + (y1 - y0 + 1) > 349) return;
  x0 = floor8(x0);
  x1 = -floor8(-x1);
  unsigned size = imageSize(int(x0), int(y0), int(x1), int(y1));
  if (size == 0xFFFF) return;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  if (!image) return;
  getImage(int(x0), int(y0), int(x1), int(y1), image.get(), size);
  putImage(int(x0), int(dest), image.get(), size, COPY_PUT);
}
