// The byte ring in each node's who-is-on record. Puts and takes are locked
// read-modify-writes of the node's record, so nodes can share it.
#include <cstring>

#include "bbsdata/whoson.h"

namespace {

constexpr uint16_t kRingMask = kRingSize - 1;

// Positions from the file are kept inside the ring, whatever they hold.
uint16_t head(const WHOSONDATA& d) { return d.ringHead & kRingMask; }
uint16_t tail(const WHOSONDATA& d) { return d.ringTail & kRingMask; }

}  // namespace

int16_t WHOSON_DAT::ringHasData(uint16_t node) {
  if (node < 1 || node > count() || !read(node)) return 0;
  return head(data) != tail(data) ? 1 : 0;
}

int16_t WHOSON_DAT::ringGet(uint16_t node) {
  if (!ringHasData(node)) return -1;
  sharedFiles.keepLock = 1;
  if (!read(node)) {
    sharedFiles.keepLock = 0;
    return -1;
  }
  // Another program may have taken the bytes since the test.
  if (head(data) == tail(data)) {
    release(node);
    return -1;
  }
  uint8_t byte = data.ring[tail(data)];
  data.ringTail = uint16_t((tail(data) + 1) & kRingMask);
  std::memset(data.reserved, 0, sizeof data.reserved);
  return write(node) ? byte : kRingFailed;
}

int16_t WHOSON_DAT::put(uint16_t node, const uint8_t* bytes, size_t length) {
  if (node < 1 || node > count()) return 0;
  sharedFiles.keepLock = 1;
  if (!read(node)) {
    sharedFiles.keepLock = 0;
    return 0;
  }
  size_t room = (tail(data) - head(data) - 1u) & kRingMask;
  if (length > room) {
    release(node);
    return 0;
  }
  uint16_t at = head(data);
  for (size_t i = 0; i < length; ++i) {
    data.ring[at] = bytes[i];
    at = uint16_t((at + 1) & kRingMask);
  }
  data.ringHead = at;
  std::memset(data.reserved, 0, sizeof data.reserved);
  return write(node) ? 1 : kRingFailed;
}

int16_t WHOSON_DAT::ringPut(uint16_t node, uint8_t byte) { return put(node, &byte, 1); }

int16_t WHOSON_DAT::ringPutText(uint16_t node, const char* text) {
  return put(node, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}
