// What the record-file fuzz targets share: a booted machine with a TriBBS
// tree at C:\TRIBBS (MWORK, NODE1 and NWORK), an error hook that counts the
// reports instead of ending the process, and files built from the input.
//
// A file is described by a few bytes, so that small inputs make files of
// full-size records: a length (3 bytes, little-endian, cut to the largest
// length the caller allows), a count of patches (1 byte), and each patch as
// an offset into the file (3 bytes, taken modulo the length), a size (1
// byte) and that many bytes. The rest of the file is zero. An input that
// ends early ends every file there.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "tests/support/sim.h"

namespace bbsdata_fuzz {

inline int reports = 0;

inline int countReport(const char*, ...) {
  ++reports;
  return 0;
}

// The host directory of C:\TRIBBS.
inline const std::filesystem::path& tree() {
  static const std::filesystem::path root = [] {
    sim::Machine m = sim::bootMachine();
    std::filesystem::path p = std::filesystem::path(m.cDrive) / "TRIBBS";
    std::filesystem::create_directories(p / "MWORK");
    std::filesystem::create_directories(p / "NODE1" / "NWORK");
    sharedFiles.dataFileError = countReport;
    return p;
  }();
  return root;
}

// A file of zeros with patches, later ones over earlier ones.
struct Shape {
  size_t length = 0;
  std::vector<std::pair<size_t, std::string>> patches;

  std::string bytes() const {
    std::string content(length, '\0');
    for (const auto& [offset, patch] : patches) content.replace(offset, patch.size(), patch);
    return content;
  }
  // As a sparse file, so that a full-size index costs only its patches.
  void writeTo(const std::filesystem::path& path) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, length);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& [offset, patch] : patches) {
      out.seekp(std::streamoff(offset));
      out.write(patch.data(), std::streamsize(patch.size()));
    }
  }
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  uint32_t number(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes && left_; ++i, --left_) value |= uint32_t(*p_++) << (8 * i);
    return value;
  }
  std::string bytes(size_t n) {
    n = n < left_ ? n : left_;
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    left_ -= n;
    return s;
  }
  // A file as the header above describes, at most maxLength bytes long.
  Shape shape(size_t maxLength) {
    Shape file;
    file.length = number(3) % (maxLength + 1);
    for (uint32_t patches = number(1); patches > 0; --patches) {
      uint32_t offset = number(3);
      std::string patch = bytes(number(1));
      if (file.length == 0) continue;
      offset %= uint32_t(file.length);
      file.patches.push_back({offset, patch.substr(0, file.length - offset)});
    }
    return file;
  }
  std::string file(size_t maxLength) { return shape(maxLength).bytes(); }

 private:
  const uint8_t* p_;
  size_t left_;
};

inline void writeFile(const std::string& relative, const std::string& bytes) {
  std::ofstream(tree() / relative, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& relative) { return sim::readFile((tree() / relative).string()); }

// Ends the run with a message that says which rule broke.
[[noreturn]] inline void broken(const char* rule) {
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

}  // namespace bbsdata_fuzz
