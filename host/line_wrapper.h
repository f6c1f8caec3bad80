// A line that hands every call on to another line; a wrapper overrides what
// it changes (telnet) or only shares the line between COM ports.
#pragma once

#include <memory>
#include <utility>

#include "pc/machine.h"

namespace host {

class LineWrapper : public pc::LineEndpoint {
 public:
  explicit LineWrapper(std::shared_ptr<pc::LineEndpoint> inner) : inner_(std::move(inner)) {}

  size_t read(uint8_t* buffer, size_t max) override { return inner_->read(buffer, max); }
  void write(const uint8_t* data, size_t length) override { inner_->write(data, length); }
  void flush() override { inner_->flush(); }
  bool carrier() override { return inner_->carrier(); }
  bool clearToSend() override { return inner_->clearToSend(); }
  void setSpeed(long bps) override { inner_->setSpeed(bps); }
  void setFormat(int dataBits, char parity, int stopBits) override { inner_->setFormat(dataBits, parity, stopBits); }
  void setModemControl(bool dtr, bool rts) override { inner_->setModemControl(dtr, rts); }
  void noticeHangUp() override { inner_->noticeHangUp(); }
  int waitFd() const override { return inner_->waitFd(); }
  bool wantsWrite() const override { return inner_->wantsWrite(); }
  int64_t nextEventMs() const override { return inner_->nextEventMs(); }

 protected:
  pc::LineEndpoint& inner() const { return *inner_; }

 private:
  std::shared_ptr<pc::LineEndpoint> inner_;
};

}  // namespace host
