/*
 * Holds log-in sessions and failed attempts in memory, so both are gone when the process ends.
 * Sessions keeps only the SHA-256 of an id with its end time, and the id itself leaves once, from
 * open. LoginThrottle keeps a failure count and the end of the wait per address: failed writes
 * them and waitLeft reads them.
 */
#include "web/sessions.h"

#include <algorithm>

#include "web/login_secret.h"

namespace web {

std::string Sessions::open(Clock::time_point now) {
  // Lifetimes are equal, so the earliest end belongs to the oldest session.
  while (ends_.size() >= kMost) {
    auto oldest = std::min_element(ends_.begin(), ends_.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    ends_.erase(oldest);
  }
  std::string id = randomHex(32);
  ends_[sha256(id)] = now + kLifetime;
  return id;
}

bool Sessions::valid(std::string_view id, Clock::time_point now) {
  auto found = ends_.find(sha256(id));
  if (found == ends_.end()) return false;
  if (found->second > now) return true;
  ends_.erase(found);
  return false;
}

void Sessions::close(std::string_view id) { ends_.erase(sha256(id)); }

Clock::duration LoginThrottle::waitLeft(const std::string& address, Clock::time_point now) const {
  auto found = records_.find(address);
  if (found == records_.end() || found->second.until <= now) return Clock::duration::zero();
  return found->second.until - now;
}

Clock::duration LoginThrottle::failed(const std::string& address, Clock::time_point now, unsigned& inARow) {
  if (records_.size() >= kMostAddresses && !records_.count(address)) {
    // Addresses whose wait is long over go first; the failures of the rest are kept.
    for (auto it = records_.begin(); it != records_.end();)
      it = it->second.until + kLongestWait < now ? records_.erase(it) : std::next(it);
    if (records_.size() >= kMostAddresses) records_.erase(records_.begin());
  }
  Record& r = records_[address];
  inARow = ++r.failures;
  // Failures 1, 2 and 3 wait 1, 2 and 4 s; the seventh gives 64, cut to 60 below. The cap of 6
  // keeps the shift in range.
  Clock::duration wait = kFirstWait * (1u << std::min(r.failures - 1, 6u));
  wait = std::min<Clock::duration>(wait, kLongestWait);
  r.until = now + wait;
  return wait;
}

}  // namespace web
