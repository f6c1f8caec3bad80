// What a line's device model knows of its carrier and clear-to-send, when it
// must ask the endpoint again, and when an ending program's caller counts as
// gone.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

class LineEndpoint;

// Line news: something that may change a line's carrier or clear-to-send
// (a hang-up, a host wait, a BIOS tick, a signal). Device models keep both as
// state and ask the endpoint again only after news, not at every port access;
// an endpoint whose state changes on its own tells with lineNews(). Safe to
// call from a signal handler.
namespace detail {
extern std::atomic<uint32_t> lineNewsSerial;
}
inline void lineNews() { detail::lineNewsSerial.fetch_add(1, std::memory_order_relaxed); }

class LineStatus {
 public:
  LineStatus() { stale(); }
  bool carrier(LineEndpoint& line) {
    refresh(line);
    return carrier_;
  }
  bool clearToSend(LineEndpoint& line) {
    refresh(line);
    return clearToSend_;
  }
  // The model wrote to the endpoint: its clear-to-send may have changed.
  void stale() { seen_ = detail::lineNewsSerial.load(std::memory_order_relaxed) - 1; }
  // No news since the last look: what the model made of it still holds.
  bool current() const { return detail::lineNewsSerial.load(std::memory_order_relaxed) == seen_; }
  // The carrier as last seen, for a model that has checked current().
  bool knownCarrier() const { return carrier_; }

 private:
  void refresh(LineEndpoint& line) {
    if (!current()) [[unlikely]]
      reload(line);
  }
  void reload(LineEndpoint& line);
  uint32_t seen_ = 0;
  bool carrier_ = false, clearToSend_ = false;
};

// True once the program has been ending for a short while (a quarter of a
// second): the line's devices then treat the caller as gone (no carrier, and
// output that cannot go is dropped), so an ending program reaches its exit
// whatever the caller does, even holding its output with XOFF for ever.
// Inline, as device models ask at every call: only an ending program pays
// for the clock read.
namespace detail {
extern bool exiting;
bool exitGraceOver();
}  // namespace detail
inline bool exitOverdue() { return detail::exiting && detail::exitGraceOver(); }

}  // namespace pc
