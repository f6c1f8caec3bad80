// The page and its scripts, read once at start from the data directory;
// requests name them by a fixed table, never by a path.
#pragma once

#include <map>
#include <string>

namespace web {

struct StaticFile {
  std::string contentType;
  std::string body;
};

class StaticFiles {
 public:
  // Every file of the table from dir; a missing one is a std::runtime_error.
  static StaticFiles load(const std::string& dir);
  // URL path ("/", "/static/app.js") to file, nullptr when unknown.
  const StaticFile* find(const std::string& path) const;
  void add(const std::string& path, StaticFile file) { files_[path] = std::move(file); }

 private:
  std::map<std::string, StaticFile> files_;
};

// bin/../share/rezadi/web beside this program, as installed and in the build tree.
std::string installedDataDirectory();

}  // namespace web
