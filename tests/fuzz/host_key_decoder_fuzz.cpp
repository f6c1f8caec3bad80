// Arbitrary bytes from a sysop's terminal (the tty console, an attached
// client): decoding never reads past what it was given, yields at most one
// key a byte, keeps nothing back once told no more bytes are coming, and
// gives the same keys however the bytes were split into reads.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/key_decoder.h"

namespace {

std::vector<uint16_t> drain(host::KeyDecoder& d) {
  std::vector<uint16_t> keys;
  for (uint16_t k; d.next(k);) keys.push_back(k);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::KeyDecoder whole;
  whole.feed(data, size);
  whole.flushPending();
  if (whole.hasPending()) std::abort();
  std::vector<uint16_t> keys = drain(whole);
  if (keys.size() > size) std::abort();

  // The same bytes in reads of 1 to 8 bytes, each read's length taken from
  // the byte that starts it.
  host::KeyDecoder split;
  std::vector<uint16_t> again;
  for (size_t at = 0; at < size;) {
    size_t n = 1 + data[at] % 8;
    if (n > size - at) n = size - at;
    split.feed(data + at, n);
    at += n;
    for (uint16_t k : drain(split)) again.push_back(k);
  }
  split.flushPending();
  for (uint16_t k : drain(split)) again.push_back(k);
  if (again != keys) std::abort();
  return 0;
}
