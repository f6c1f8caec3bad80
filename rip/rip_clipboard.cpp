/*
 * Keeps one image in memory and turns icon names into files that can be drawn, kept or measured. A
 * name goes through iconPath, then readIcon loads the file whole, and the buffer lives only as
 * long as the caller needs it. setIconDirectory has to run before the first lookup, since iconPath
 * puts the stored directory in front of the name.
 */
#include "rip/rip_clipboard.h"

#include <cstring>
#include <new>

#include "pc/dosfile.h"
#include "pc/graphics.h"
#include "rip/rip_file_name.h"

namespace {

// Reads a whole icon file; its length counts in its low 16 bits only.
std::unique_ptr<uint8_t[]> readIcon(const char* path, uint16_t& size) {
  DOSFILE* file = dosFopen(path, "rb");
  if (file == nullptr) return nullptr;
  dosFseek(file, 0, SEEK_END);
  // The cast keeps the length modulo 65536: a file of 65540 bytes is read as its first 4.
  size = uint16_t(dosFtell(file));
  dosFseek(file, 0, SEEK_SET);
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]);
  // A short read lowers size to what arrived, so the unread tail is not taken for image data.
  if (image) size = uint16_t(dosFread(image.get(), 1, size, file));
  dosFclose(file);
  return image;
}

}  // namespace

// The old image is freed before the copy, so image must not point into this clipboard's own
// buffer. A failed allocation leaves the clipboard empty.
void RipClipboard::set(uint16_t size, const uint8_t* image) {
  clear();
  if (size == 0) return;
  image_.reset(new (std::nothrow) uint8_t[size]);
  if (!image_) return;
  std::memcpy(image_.get(), image, size);
  size_ = size;
}

void RipClipboard::clear() {
  image_.reset();
  size_ = 0;
}

void RipClipboard::setIconDirectory(const char* cwd) {
  size_t n = std::strlen(cwd);
  std::memcpy(iconDir_, cwd, n);
  if (n == 0 || cwd[n - 1] != '\\') iconDir_[n++] = '\\';
  std::memcpy(iconDir_ + n, "ICONS\\", 7);
}

bool RipClipboard::iconPath(char (&path)[256], const char* name, const char* extension) const {
  if (!ripPlainFileName(name)) return false;
  const char* suffix = std::strstr(name, extension) ? "" : extension;
  size_t need = std::strlen(iconDir_) + std::strlen(name) + std::strlen(suffix);
  // need leaves out the terminator, so the longest path that fits has 255 characters.
  if (need >= sizeof path) return false;
  std::strcpy(path, iconDir_);
  std::strcat(path, name);
  std::strcat(path, suffix);
  return true;
}

void RipClipboard::loadIcon(int16_t x, int16_t y, int16_t mode, bool toClipboard,
                            const char* name, const char* extension) {
  char path[256];
  if (!iconPath(path, name, extension)) return;
  uint16_t size = 0;
  std::unique_ptr<uint8_t[]> image = readIcon(path, size);
  if (!image) return;
  putImage(x, y, image.get(), size, mode);
  if (toClipboard) set(size, image.get());
}

void RipClipboard::iconSize(const char* name, int16_t& w, int16_t& h, bool& hasHighlight) const {
  char path[256];
  hasHighlight = iconPath(path, name, ".HIC") && dosExists(path);
  w = h = 0;
  if (!iconPath(path, name, ".ICN")) return;
  uint16_t size = 0;
  std::unique_ptr<uint8_t[]> image = readIcon(path, size);
  if (!image) return;
  if (size >= 4) {
    // The image starts with two little-endian words: bytes 3Fh 01h give 319.
    w = int16_t(image[0] | image[1] << 8);
    h = int16_t(image[2] | image[3] << 8);
  }
}

