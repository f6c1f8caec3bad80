// The mouse as the RIP emulator sees it through the mouse driver: whether
// there is one, its pointer, and its place and buttons at the last poll.
#pragma once

#include <cstdint>

class RipMouse {
 public:
  // Resets the driver and notes whether it answered.
  void detect();
  bool present() const { return present_; }
  void showPointer();
  void hidePointer();
  // Reads the place and buttons; all zero without a mouse.
  void poll();
  // Polls until the left button is up, the machine idling in between.
  void waitLeftUp();

  int16_t x() const { return x_; }
  int16_t y() const { return y_; }
  bool leftDown() const { return left_; }

 private:
  bool present_ = false;
  int16_t x_ = 0, y_ = 0;
  bool left_ = false;
};

// The keys that mouse regions and hot keys make, read by the door as typed
// keys. A full ring overwrites its oldest keys.
inline constexpr int kRipKeyRing = 1024;

class RipKeyQueue {
 public:
  bool ready() const { return write_ != read_; }
  uint8_t pop() {
    uint8_t c = ring_[read_];
    read_ = uint16_t((read_ + 1) % kRipKeyRing);
    return c;
  }
  void push(uint8_t c) {
    ring_[write_] = c;
    write_ = uint16_t((write_ + 1) % kRipKeyRing);
  }
  void clear() { write_ = read_ = 0; }

 private:
  uint8_t ring_[kRipKeyRing] = {};
  uint16_t write_ = 0, read_ = 0;
};
