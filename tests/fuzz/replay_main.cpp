// Replays fuzz inputs (files, or every file of a directory) through a fuzz
// target, for compilers without libFuzzer and for the checked-in corpora.
// A replay of nothing proves nothing: a missing path or a corpus without a
// single input fails.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(p, error)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(p))
        if (entry.is_regular_file()) ok = replay(entry.path()) && ok, ++count;
    } else if (std::filesystem::is_regular_file(p, error)) {
      ok = replay(p) && ok, ++count;
    } else {
      std::fprintf(stderr, "no such input: %s\n", p.c_str());
      ok = false;
    }
  }
  std::printf("replayed %d inputs\n", count);
  if (count == 0) std::fprintf(stderr, "no inputs to replay\n");
  return ok && count > 0 ? 0 : 1;
}
