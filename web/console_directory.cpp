/*
 * Decides whether a directory may hold the console sockets and turns its entries into node names.
 * checkConsoleDirectory throws on an unfit directory, while listNodes reads the entries afresh on
 * each call, keeps nothing between calls and returns an empty list when the directory cannot be
 * opened.
 */
#include "web/console_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "host/host.h"

namespace web {

void checkConsoleDirectory(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw host::UsageError("console socket directory does not exist: " + dir);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_uid != geteuid() && st.st_uid != 0))
    throw host::UsageError("console socket directory is writable by others: " + dir);
}

bool validNodeName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::vector<std::string> listNodes(const std::string& dir) {
  std::vector<std::string> nodes;
  DIR* d = opendir(dir.c_str());
  if (!d) return nodes;
  constexpr std::string_view kSuffix = ".sock";
  while (dirent* e = readdir(d)) {
    std::string_view file = e->d_name;
    // An entry named just ".sock" is skipped too, as it leaves no name.
    if (file.size() <= kSuffix.size() || file.substr(file.size() - kSuffix.size()) != kSuffix) continue;
    std::string name(file.substr(0, file.size() - kSuffix.size()));
    std::string path = dir + "/" + std::string(file);
    struct stat st {};
    // The path must leave room for its terminating zero in sun_path.
    if (!validNodeName(name) || path.size() >= sizeof(sockaddr_un::sun_path)) continue;
    // lstat looks at a symbolic link itself, so a link to a socket fails S_ISSOCK.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) continue;
    nodes.push_back(std::move(name));
  }
  closedir(d);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

}  // namespace web
