// The caller's line over file descriptors: buffered output written in large
// blocks, non-blocking input, carrier while the peer is there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pc/machine.h"

namespace host {

class FdLine : public pc::LineEndpoint {
 public:
  // The descriptors stay open for the life of the program; input and output
  // may be the same descriptor. The clock times the give-ups below.
  FdLine(int inFd, int outFd, pc::Clock& clock);

  size_t read(uint8_t* buffer, size_t max) override;
  void write(const uint8_t* data, size_t length) override;
  void flush() override;
  bool carrier() override;
  // A peer that shut its side or hung up, seen without reading its data.
  void noticeHangUp() override;
  // False while the peer is far behind with reading: the door's flow control
  // then holds its output, as a modem lowering CTS would make it.
  bool clearToSend() override;
  int waitFd() const override;
  // Output a flush could not finish is written as soon as the peer reads,
  // when input and output share the descriptor the wait watches.
  bool wantsWrite() const override;

  size_t backlog() const { return out_.size() - outStart_; }
  // A peer that takes nothing of a full backlog for this long is gone: the
  // line drops carrier, so neither the door's flow control nor its shutdown
  // waits for it for ever. Two minutes, the UART driver's allowance for a byte.
  void setGiveUpAfter(uint64_t ms) { giveUpMs_ = ms; }

 protected:
  // Called once, before the line is first read or written.
  virtual void activate() {}
  // The modem's carrier detect; a descriptor without one has carrier while
  // it is connected.
  virtual bool modemCarrier() { return true; }
  int inFd() const { return in_; }
  int outFd() const { return out_fd_; }
  pc::Clock& clock() const { return *clock_; }
  void hangUp();

 private:
  void ensureActive();
  // Writes what the descriptor takes now; false when it would block.
  bool writeSome();
  bool waitWritable(int timeoutMs);
  bool peerGone() const;
  bool terminalHungUp() const;

  int in_, out_fd_;
  pc::Clock* clock_;
  bool inSocket_, outSocket_, inTerminal_;
  bool active_ = false;
  bool connected_ = true;
  std::vector<uint8_t> out_;
  size_t outStart_ = 0;
  uint64_t lastProgressMs_ = 0;
  uint64_t giveUpMs_ = 120'000;
};

// Runs at normal program end, in reverse order (terminal modes, descriptor
// flags given back to whoever handed them to us).
void atExitRestore(std::function<void()> restore);
// Puts a descriptor that is not a socket into non-blocking mode until exit.
void makeNonBlocking(int fd);
bool isSocket(int fd);

}  // namespace host
