/*
 * Turns DOS paths into host paths and remembers the current drive and each drive's directory. A
 * path is first reduced to a list of wanted components, starting from the drive's directory when
 * it is relative, and each component is then looked up on the host below the drive's root. The
 * directories are stored as host names, so a later relative path starts from them and looks them
 * up again. All of it sits in one shared state, filled from the host's working directory at boot
 * and reset at power off.
 */
#include "pc/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/dos_handles.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace pc::dospath {
namespace {

// A drive without an entry in directories is at its root. roots caches the canonical path together
// with the mapping it came from, so a changed mapping can be noticed.
struct State {
  char drive = 'C';
  std::map<char, std::vector<std::string>> directories;
  std::map<char, std::pair<std::string, std::string>> roots;  // mapped, canonical
};

State& state() {
  static State* s = new State;
  return *s;
}

char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (upper(*a) != upper(*b)) return false;
  return *a == *b;
}

// Joins only the first count names, which lets resolve name the parent of the component it is
// looking for. A root of "/" gets no second slash.
std::string join(const std::string& root, const std::vector<std::string>& names, size_t count) {
  std::string path = root;
  for (size_t i = 0; i < count; ++i) {
    if (path.empty() || path.back() != '/') path += '/';
    path += names[i];
  }
  return path;
}

// The host name in directory for a DOS component, "" when there is none.
std::string match(const std::string& directory, const std::string& component) {
  std::string exact = directory + (directory.back() == '/' ? "" : "/") + component;
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as an existing name.
  if (::lstat(exact.c_str(), &st) == 0) return component;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return {};
  std::string best;
  while (dirent* entry = ::readdir(dir.get())) {
    // Directory order is up to the host; taking the lowest name by strcmp makes the choice the
    // same each time when both "Data" and "data" match "DATA".
    if (sameIgnoringCase(entry->d_name, component.c_str()) && (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0))
      best = entry->d_name;
  }
  return best;
}

}  // namespace

std::string driveRoot(char drive) {
  drive = upper(drive);
  std::string mapped = hostDrive(drive);
  if (mapped.empty()) return {};
  auto& cached = state().roots[drive];
  // realpath runs only when the mapping differs from the cached one. If it fails, the mapped path
  // is used as it stands.
  if (cached.first != mapped) {
    char canonical[PATH_MAX];
    cached = {mapped, ::realpath(mapped.c_str(), canonical) ? std::string(canonical) : mapped};
  }
  return cached.second;
}

Resolved resolve(const char* dosPath, Need need) {
  Resolved r;
  if (!dosPath || !*dosPath) {
    r.error = DOS_PATH_NOT_FOUND;
    return r;
  }
  const char* rest = dosPath;
  r.drive = state().drive;
  if (std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    r.drive = upper(rest[0]);
    rest += 2;
  }
  std::string root = driveRoot(r.drive);
  if (root.empty()) {
    r.error = DOS_PATH_NOT_FOUND;
    return r;
  }
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  std::vector<std::string> wanted;
  // "C:FILE" is relative to drive C's own directory, even while another drive is current.
  if (!isSeparator(*rest)) wanted = currentDirectory(r.drive);
  // "." and ".." are taken by name, so no path leaves the drive's root.
  for (const char* p = rest; *p;) {
    while (isSeparator(*p)) ++p;
    const char* end = p;
    while (*end && !isSeparator(*end)) ++end;
    std::string component(p, end);
    p = end;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // At the root there is nothing to pop, and ".." stays there. Since this happens before any
      // lookup, "MISSING\..\FILE" resolves although MISSING does not exist.
      if (!wanted.empty()) wanted.pop_back();
      continue;
    }
    wanted.push_back(component);
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    // names holds the i components matched so far, so the join is the directory to search. For
    // "NEW\X.DAT" a missing NEW is a path error; a missing X.DAT is a file error, or accepted as
    // written under Need::parent.
    std::string found = match(join(root, r.names, i), wanted[i]);
    bool last = i + 1 == wanted.size();
    if (found.empty()) {
      if (!last) {
        r.error = DOS_PATH_NOT_FOUND;
        return r;
      }
      if (need == Need::existing) {
        r.error = DOS_FILE_NOT_FOUND;
        return r;
      }
      found = wanted[i];
    }
    r.names.push_back(found);
  }
  r.host = join(root, r.names, r.names.size());
  return r;
}

char currentDrive() { return state().drive; }
void setCurrentDrive(char drive) { state().drive = upper(drive); }

const std::vector<std::string>& currentDirectory(char drive) { return state().directories[upper(drive)]; }
void setCurrentDirectory(char drive, std::vector<std::string> names) {
  state().directories[upper(drive)] = std::move(names);
}

void startIn(const std::string& hostDirectory) {
  char canonical[PATH_MAX];
  std::string here = ::realpath(hostDirectory.c_str(), canonical) ? canonical : hostDirectory;
  char bestDrive = 0;
  size_t bestLength = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = driveRoot(d);
    if (root.empty()) continue;
    // The slash test keeps /srv/dosbox from counting as inside /srv/dos. Past the equality test a
    // matching prefix means here is longer, so the index is valid.
    bool inside = here == root || (here.compare(0, root.size(), root) == 0 &&
                                   (root.back() == '/' || here[root.size()] == '/'));
    // With C on /srv/dos and D on /srv/dos/data, starting in /srv/dos/data/x gives D and the
    // directory x. Of two drives with the same root the earlier letter wins.
    if (inside && (!bestDrive || root.size() > bestLength)) {
      bestDrive = d;
      bestLength = root.size();
    }
  }
  if (!bestDrive) {
    setCurrentDrive('C');
    return;
  }
  std::vector<std::string> names;
  for (size_t p = bestLength; p < here.size();) {
    while (p < here.size() && here[p] == '/') ++p;
    size_t end = here.find('/', p);
    if (end == std::string::npos) end = here.size();
    if (end > p) names.push_back(here.substr(p, end - p));
    p = end;
  }
  setCurrentDrive(bestDrive);
  setCurrentDirectory(bestDrive, std::move(names));
}

}  // namespace pc::dospath

namespace pc {

// Here, beside the resolver every file call uses, so that a static link that
// takes any DOS file call also takes the boot hook.
void bootDosFiles() {
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here)) dospath::startIn(here);
  // SHARE's installation check; other multiplex calls belong to others.
  installService(0x2F, [](REGS& regs, SREGS&) {
    if (regs.x.ax != 0x1000 || !options().share) return false;
    regs.h.al = 0xFF;
    return true;
  });
  doshandles::installHandleServices();
  // Handles are closed first, which frees their locks; then drive, directories and cached roots
  // return to their defaults for the next boot.
  atPowerOff([] {
    doshandles::closeAll();
    dospath::state() = dospath::State();
  });
}

}  // namespace pc
