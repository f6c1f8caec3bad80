/*
 * Types a text file through outChar one character at a time and waits for a key after each 22
 * newlines; a file that cannot be opened shows nothing.
 */
#include "door/console.h"
#include "pc/dosfile.h"

namespace {

constexpr int16_t kLinesPerPage = 22;

// Waits for Enter or N; true for N.
bool morePrompt() {
  outString("<N>onstop or <ENTER> for more? ");
  int16_t k;
  do {
    k = getKey();
    // Lower case is folded, so n and N both answer the prompt.
    if (k >= 'a' && k <= 'z') k = int16_t(k - 'a' + 'A');
  } while (k != 13 && k != 'N');
  outString("\r                               \r");
  return k == 'N';
}

}  // namespace

void showFileMore(const char* fileName) {
  DOSFILE* file = dosFopen(fileName, "r");
  if (!file) return;
  int16_t lines = 0;
  bool nonStop = false;
  for (int c; (c = dosFgetc(file)) != EOF;) {
    outChar(int16_t(c));
    // Once N is chosen, the test stops before ++lines and no further prompt appears.
    if (c == '\n' && !nonStop && ++lines == kLinesPerPage) {
      lines = 0;
      nonStop = morePrompt();
    }
  }
  dosFclose(file);
}
