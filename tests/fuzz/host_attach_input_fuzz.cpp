// Arbitrary keystrokes on rezadi --attach's terminal: only what was typed
// reaches the door, nothing after a detach, the same however the reads were
// split; and any text, with its Ctrl-] doubled, reaches the door as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/attach.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  host::AttachInput whole;
  std::string keys;
  bool detached = whole.take(text, size, keys);
  if (keys.size() > size) std::abort();

  host::AttachInput split;
  std::string again;
  bool detachedAgain = false;
  for (size_t at = 0; at < size && !detachedAgain;) {
    size_t n = 1 + data[at] % 8;
    if (n > size - at) n = size - at;
    detachedAgain = split.take(text + at, n, again);
    at += n;
  }
  if (again != keys || detachedAgain != detached) std::abort();

  std::string escaped;
  for (size_t i = 0; i < size; ++i) {
    escaped += text[i];
    if (text[i] == host::AttachInput::kEscape) escaped += text[i];
  }
  host::AttachInput plain;
  std::string sent;
  if (plain.take(escaped.data(), escaped.size(), sent) || sent != std::string(text, size)) std::abort();
  return 0;
}
