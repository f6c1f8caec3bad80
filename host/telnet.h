// Telnet on the caller's line: the door echoes and suppresses go-ahead,
// binary both ways; everything else the peer offers is refused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

class TelnetCodec {
 public:
  // The negotiation the door opens the session with; its offers count as
  // asked, so the peer's agreement is not answered again.
  std::string open();
  // 0xFF in the door's output becomes IAC IAC.
  static void encode(const uint8_t* data, size_t length, std::string& wire);
  // Bytes from the peer: the caller's data is appended to data, answers to
  // the peer's negotiation to reply. Sequences may be split across calls.
  void decode(const uint8_t* wire, size_t length, std::string& data, std::string& reply);

  bool peerBinary() const { return him_[kBinary]; }

  static constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                           kSe = 240;
  static constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;

 private:
  enum class State { data, iac, option, sub, subIac, afterCr };
  void negotiate(uint8_t verb, uint8_t option, std::string& reply);

  State state_ = State::data;
  uint8_t verb_ = 0;
  // Options on, on our side (us_) and the peer's (him_), and our own offers
  // not yet answered, so an answer is not answered again.
  std::array<bool, 256> us_{}, him_{}, usAsked_{}, himAsked_{};
};

}  // namespace host
