// Drop-file texts as CR LF lines, edited for a test.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dropfile_test {

// The text with some of its lines replaced, cut after `keep` lines when
// keep is not 0.
inline std::string editLines(const std::string& text, const std::map<int, std::string>& edits, int keep = 0) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  for (auto& [n, line] : edits) lines.at(size_t(n - 1)) = line;
  if (keep) lines.resize(size_t(keep));
  std::string out;
  for (auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace dropfile_test
