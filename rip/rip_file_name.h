// The only file names a RIP scene may open or create, since its bytes can
// come from the caller: no drive, no directory, no "..".
#pragma once

#include <cstring>

inline bool ripPlainFileName(const char* name) {
  if (name[0] == '\0') return false;
  if (std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':')) return false;
  return std::strstr(name, "..") == nullptr;
}
