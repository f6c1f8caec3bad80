// Who has logged in (sessions behind a cookie) and who keeps failing to
// (a wait that doubles with each failed attempt from an address).
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace web {

using Clock = std::chrono::steady_clock;

class Sessions {
 public:
  static constexpr auto kLifetime = std::chrono::hours(24 * 30);
  static constexpr size_t kMost = 64;  // beyond it the oldest session ends

  // A new session's id (256 random bits), valid for kLifetime.
  std::string open(Clock::time_point now);
  bool valid(std::string_view id, Clock::time_point now);
  void close(std::string_view id);

 private:
  // Kept by digest: a look-up's time says nothing about the ids.
  std::map<std::array<unsigned char, 32>, Clock::time_point> ends_;
};

class LoginThrottle {
 public:
  static constexpr auto kFirstWait = std::chrono::seconds(1);
  static constexpr auto kLongestWait = std::chrono::seconds(60);
  static constexpr size_t kMostAddresses = 4096;

  // How long an attempt from address must still wait; until then it is not
  // looked at.
  Clock::duration waitLeft(const std::string& address, Clock::time_point now) const;
  // A failed attempt: the wait before the next one, and how many in a row.
  Clock::duration failed(const std::string& address, Clock::time_point now, unsigned& inARow);
  void succeeded(const std::string& address) { records_.erase(address); }

 private:
  struct Record {
    unsigned failures = 0;
    Clock::time_point until;
  };
  std::map<std::string, Record> records_;
};

}  // namespace web
