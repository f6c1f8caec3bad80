// The FOSSIL's two calls of every byte a program sends (status 03h, then
// transmit 01h), short enough for int86 to make in its caller while int 14h
// still leads to the FOSSIL's own service. Anything they cannot answer at
// once goes through the vector as every other call does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/line_status.h"

union REGS;
struct SREGS;

namespace pc::detail {

constexpr size_t kFossilTransmitSize = 4096;
constexpr size_t kFossilLookEveryBytes = 1024;  // output between two looks at the line's input
constexpr int kFossilSpinLimit = 16;             // status calls without news before the machine waits

// What those calls touch, at the head of every port.
struct FossilHead {
  size_t txCount = 0;
  size_t rxCount = 0;
  size_t sinceLook = 0;
  LineStatus lineStatus;
  uint16_t lastStatus = 0;
  int spins = 0;
  std::array<uint8_t, kFossilTransmitSize> tx;

  uint16_t status(bool carrier) const {
    uint8_t ah = 0;
    if (rxCount != 0) ah |= 0x01;
    if (txCount < kFossilTransmitSize) ah |= 0x20;
    if (txCount == 0) ah |= 0x40;
    uint8_t al = 0x08;  // always set in revision 5
    if (carrier) al |= 0x80;
    return uint16_t(ah << 8 | al);
  }
  // Known without asking anyone: no ending program and no line news.
  bool carrierKnown() const { return !exiting && lineStatus.current(); }

  // Status calls with nothing new in a row: true at the one after which
  // the machine waits with the program.
  bool nothingNew(uint16_t s) const { return rxCount == 0 && s == lastStatus; }
  bool countStatus(uint16_t s) {
    spins = nothingNew(s) ? spins + 1 : 0;
    lastStatus = s;
    return spins >= kFossilSpinLimit;
  }

  // False, with nothing changed, where the port's own handling must answer:
  // the line's state to be asked, or the machine to wait.
  bool shortStatus(uint16_t& ax) {
    if (!carrierKnown()) [[unlikely]]
      return false;
    uint16_t s = status(lineStatus.knownCarrier());
    if (nothingNew(s) && spins + 1 >= kFossilSpinLimit) [[unlikely]]
      return false;
    countStatus(s);
    ax = s;
    return true;
  }
  // False, with nothing changed, where the buffer is full, a look at the
  // line's input is due or the line's state is to be asked.
  bool shortTransmit(uint8_t c, uint16_t& ax) {
    if (txCount == kFossilTransmitSize || sinceLook + 1 == kFossilLookEveryBytes || !carrierKnown()) [[unlikely]]
      return false;
    spins = 0;
    tx[txCount++] = c;
    ++sinceLook;
    ax = status(lineStatus.knownCarrier());
    return true;
  }
};

// The driver's service on int 14h, and its initialised ports.
bool fossilService(REGS& regs, SREGS& sregs);
extern constinit std::array<FossilHead*, 4> activeFossils;
// The initialised port a call's DX names, or null.
inline FossilHead* activeFossil(uint16_t dx) { return dx <= 3 ? activeFossils[dx] : nullptr; }

}  // namespace pc::detail
