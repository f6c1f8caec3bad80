// The directories the commands are given.
#include <cstring>

#include "pc/dosfile.h"
#include "tools/tribbs_data.h"

// Tests a DOS path by changing into it and back, and copies a directory argument only once it has
// passed.
bool isDirectory(const char* path) {
  char saved[81];
  dosGetCwd(saved, sizeof saved);
  if (dosChdir(path) != DOS_OK) return false;
  dosChdir(saved);
  return true;
}

bool takeDirectory(char (&into)[81], const char* path) {
  if (std::strlen(path) > 80) {
    fail("directory name longer than 80 characters: %s", path);
    return false;
  }
  if (!isDirectory(path)) {
    fail("no such directory: %s", path);
    return false;
  }
  // 80 characters and the closing null just fill the 81 bytes.
  std::strcpy(into, path);
  return true;
}
