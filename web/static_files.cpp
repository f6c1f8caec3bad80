/*
 * Fills an in-memory map from URL path to content type and bytes, so a lookup after loading
 * touches no disk, and works out the data directory from where the running program lies.
 */
#include "web/static_files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace web {

StaticFiles StaticFiles::load(const std::string& dir) {
  static const struct {
    const char* path;
    const char* file;
    const char* type;
  } kTable[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/static/app.js", "app.js", "text/javascript; charset=utf-8"},
      {"/static/style.css", "style.css", "text/css; charset=utf-8"},
      {"/static/xterm.js", "xterm.js", "text/javascript; charset=utf-8"},
      {"/static/xterm.css", "xterm.css", "text/css; charset=utf-8"},
      {"/sw.js", "sw.js", "text/javascript; charset=utf-8"},
  };
  StaticFiles files;
  for (const auto& entry : kTable) {
    std::string path = dir + "/" + entry.file;
    std::ifstream in(path, std::ios::binary);
    // Throwing here drops the partly filled set, so a caller gets every entry or none.
    if (!in) throw std::runtime_error("cannot read " + path);
    files.add(entry.path, {entry.type, std::string(std::istreambuf_iterator<char>(in), {})});
  }
  return files;
}

const StaticFile* StaticFiles::find(const std::string& path) const {
  auto found = files_.find(path);
  // The pointer leads into the map: adding other paths leaves it valid, but it must not outlive
  // the map.
  return found == files_.end() ? nullptr : &found->second;
}

std::string installedDataDirectory() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) throw std::runtime_error("cannot find this program's own path");
  // readlink writes no terminating zero, so the length must come from n.
  std::string path(exe, size_t(n));
  // Two cuts at the last slash: /usr/bin/rezadi-web gives /usr/bin, then /usr, and so
  // /usr/share/rezadi/web.
  std::string bin = path.substr(0, path.rfind('/'));
  return bin.substr(0, bin.rfind('/')) + "/share/rezadi/web";
}

}  // namespace web
