// DOS path resolution on the host: drive letters map to host directories,
// "\" and "/" separate, every component matches case-insensitively (the exact
// name first, else the case-insensitive match that sorts first). The current
// drive and each drive's current directory are kept here.
#pragma once

#include <string>
#include <vector>

namespace pc::dospath {

enum class Need {
  existing,  // every component must exist
  parent,    // the last one may be missing: it keeps the name as written
};

struct Resolved {
  int error = 0;                   // DOS error; 0 when found
  char drive = 'C';
  std::vector<std::string> names;  // host names below the drive's root
  std::string host;                // the host path
};

Resolved resolve(const char* dosPath, Need need);

char currentDrive();
void setCurrentDrive(char drive);
const std::vector<std::string>& currentDirectory(char drive);
void setCurrentDirectory(char drive, std::vector<std::string> names);

// The canonical host directory of a drive, "" when it is not mapped.
std::string driveRoot(char drive);
// Takes the current drive and directory from a host directory inside a mapped
// drive (the deepest root that holds it); C:\ otherwise.
void startIn(const std::string& hostDirectory);

}  // namespace pc::dospath
