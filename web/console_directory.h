// The directory of the doors' console sockets (--consoles=DIR): the only
// source of node names. A node is a socket NAME.sock of this user in it,
// NAME of letters, digits, '.', '_' and '-' (no dot first); anything else
// there, a symbolic link above all, is no node.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

// The door's own rule for the directory: this user's (or root's), and
// nobody else may write it. Else a host::UsageError.
void checkConsoleDirectory(const std::string& dir);
bool validNodeName(std::string_view name);
// The nodes in dir, sorted.
std::vector<std::string> listNodes(const std::string& dir);

}  // namespace web
