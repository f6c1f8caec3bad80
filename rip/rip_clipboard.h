// The clipboard that "1C" and buttons fill and "1P" pastes, and the icon
// files in the icon directory that "1I", "1W" and buttons use.
#pragma once

#include <cstdint>
#include <memory>

class RipClipboard {
 public:
  // An image as the graphics library gets it; none for size 0 or without
  // the memory for it.
  void set(uint16_t size, const uint8_t* image);
  void clear();
  const uint8_t* image() const { return image_.get(); }
  uint16_t size() const { return size_; }

  // The icon directory: ICONS below the directory the door started in.
  void setIconDirectory(const char* cwd);
  // Icon files live only in the icon directory: a name with a drive, a
  // directory or ".." in it is refused. The extension is added unless the
  // name holds it already.
  bool iconPath(char (&path)[256], const char* name, const char* extension) const;
  // Draws an icon file at (x, y), copying it to the clipboard when asked.
  void loadIcon(int16_t x, int16_t y, int16_t mode, bool toClipboard, const char* name,
                const char* extension);
  // The size of NAME.ICN (0 by 0 without one), and whether NAME.HIC exists.
  void iconSize(const char* name, int16_t& w, int16_t& h, bool& hasHighlight) const;

 private:
  std::unique_ptr<uint8_t[]> image_;
  uint16_t size_ = 0;
  char iconDir_[88] = {};  // 80 of the directory, "\" and "ICONS\"
};
