// Files and directories by DOS path, the current drive and directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pc/dos_path.h"
#include "pc/dosfile.h"

using pc::dospath::Need;
using pc::dospath::resolve;

namespace {

// Follows symbolic links; a path that cannot be examined counts as no directory.
bool isDirectory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Returns 1 or 0 rather than a DOS error code, and directories count as existing.
int dosExists(const char* path) {
  auto r = resolve(path, Need::existing);
  struct stat st;
  return r.error == DOS_OK && ::stat(r.host.c_str(), &st) == 0 ? 1 : 0;
}

int dosRemove(const char* path) {
  auto r = resolve(path, Need::existing);
  if (r.error) return r.error;
  if (isDirectory(r.host)) return DOS_ACCESS_DENIED;
  return ::unlink(r.host.c_str()) == 0 ? DOS_OK : DOS_ACCESS_DENIED;
}

int dosRename(const char* from, const char* to) {
  auto source = resolve(from, Need::existing);
  if (source.error) return source.error;
  // Only the directory that will hold the new name has to exist.
  auto target = resolve(to, Need::parent);
  if (target.error) return target.error;
  // lstat does not follow links, so even a dangling symbolic link counts as a taken name; rename()
  // would silently replace it.
  struct stat st;
  // DOS never replaces a file by renaming, nor moves one to another drive.
  if (target.drive != source.drive || ::lstat(target.host.c_str(), &st) == 0) return DOS_ACCESS_DENIED;
  return std::rename(source.host.c_str(), target.host.c_str()) == 0 ? DOS_OK : DOS_ACCESS_DENIED;
}

int dosMkdir(const char* path) {
  auto r = resolve(path, Need::parent);
  if (r.error) return r.error;
  return ::mkdir(r.host.c_str(), 0777) == 0 ? DOS_OK : DOS_ACCESS_DENIED;
}

// Switches the current drive along with the directory. Both checks come first, so a failed call
// leaves the two unchanged.
int dosChdir(const char* path) {
  auto r = resolve(path, Need::existing);
  if (r.error) return DOS_PATH_NOT_FOUND;
  if (!isDirectory(r.host)) return DOS_PATH_NOT_FOUND;
  pc::dospath::setCurrentDirectory(r.drive, r.names);
  pc::dospath::setCurrentDrive(r.drive);
  return DOS_OK;
}

int dosGetDrive() { return pc::dospath::currentDrive() - 'A'; }

int dosSetDrive(int drive) {
  // 0 is A and 25 is Z; the range is tested first so that the sum is a drive letter. A drive with
  // an empty root is invalid.
  if (drive < 0 || drive > 25 || pc::dospath::driveRoot(char('A' + drive)).empty()) return DOS_INVALID_DRIVE;
  pc::dospath::setCurrentDrive(char('A' + drive));
  return DOS_OK;
}

char* dosGetCwd(char* buffer, int size) {
  if (!buffer || size <= 0) return nullptr;
  char drive = pc::dospath::currentDrive();
  std::string cwd = std::string(1, drive) + ":\\";
  const auto& names = pc::dospath::currentDirectory(drive);
  // The root already ends in a backslash, so only later names get one in front: GAMES and DATA on
  // C give C:\GAMES\DATA.
  for (size_t i = 0; i < names.size(); ++i) cwd += (i ? "\\" : "") + names[i];
  // A long path is cut to leave room for the terminator: size 4 turns C:\GAMES into C:\.
  size_t n = std::min(cwd.size(), size_t(size - 1));
  std::memcpy(buffer, cwd.data(), n);
  buffer[n] = 0;
  return buffer;
}
