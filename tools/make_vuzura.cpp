// Writes VUZURA.FNT, the RIP emulator's text font (tools/vuzura_font.h).
//
//   make_vuzura OUTPUT
#include <cstdio>
#include <vector>

#include "tools/vuzura_font.h"

// Builds the font in memory, checks its size and writes it to the given path; exit code 2 means
// wrong usage, 1 a bad size or failed write.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_vuzura OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> font = makeVuzuraFont();
  if (font.size() != 89 + 18432) {
    std::fprintf(stderr, "make_vuzura: glyph block of %zu bytes\n", font.size() - 89);
    return 1;
  }
  FILE* out = std::fopen(argv[1], "wb");
  // fclose is checked too, since buffered bytes may fail only there.
  if (out == nullptr || std::fwrite(font.data(), 1, font.size(), out) != font.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
