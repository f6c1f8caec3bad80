/*
 * Puts a Telnet layer between a line endpoint and whoever uses it. Bytes read from the inner line
 * run through a state machine that separates the caller's data from commands; the answers it
 * collects go straight back to the inner line, while written bytes pass through the encoder. One
 * codec per line keeps the parser state and option tables between reads, and the opening
 * negotiation goes out ahead of the first read, write or flush.
 */
#include "host/telnet.h"

#include <algorithm>

#include "host/line_wrapper.h"
#include "host/lines.h"

namespace host {
namespace {

// Echo is on this list but not in weAccept(): DO 1 can turn it on at our side, while WILL 1 from
// the peer gets DONT 1.
bool weOffer(uint8_t option) {
  return option == TelnetCodec::kEcho || option == TelnetCodec::kSuppressGoAhead || option == TelnetCodec::kBinary;
}
bool weAccept(uint8_t option) {
  return option == TelnetCodec::kBinary || option == TelnetCodec::kSuppressGoAhead;
}

void send(std::string& out, uint8_t verb, uint8_t option) {
  out.push_back(char(TelnetCodec::kIac));
  out.push_back(char(verb));
  out.push_back(char(option));
}

}  // namespace

std::string TelnetCodec::open() {
  std::string g;
  for (uint8_t o : {kEcho, kSuppressGoAhead, kBinary}) usAsked_[o] = true;
  for (uint8_t o : {kSuppressGoAhead, kBinary}) himAsked_[o] = true;
  send(g, kWill, kEcho);
  send(g, kWill, kSuppressGoAhead);
  send(g, kWill, kBinary);
  send(g, kDo, kSuppressGoAhead);
  send(g, kDo, kBinary);
  return g;
}

void TelnetCodec::encode(const uint8_t* data, size_t length, std::string& wire) {
  for (size_t i = 0; i < length; ++i) {
    wire.push_back(char(data[i]));
    if (data[i] == kIac) wire.push_back(char(kIac));
  }
}

void TelnetCodec::negotiate(uint8_t verb, uint8_t option, std::string& reply) {
  // DO and DONT ask about our side of the option, WILL and WONT about the peer's.
  bool ours = verb == kDo || verb == kDont;
  bool enable = verb == kDo || verb == kWill;
  bool& on = ours ? us_[option] : him_[option];
  bool& asked = ours ? usAsked_[option] : himAsked_[option];
  uint8_t yes = ours ? kWill : kDo, no = ours ? kWont : kDont;
  if (enable) {
    // Silence when nothing changes keeps the two ends from acknowledging each other forever.
    if (on) return;
    if (ours ? weOffer(option) : weAccept(option)) {
      on = true;
      if (!asked) send(reply, yes, option);
    } else {
      send(reply, no, option);
    }
  } else if (on && !asked) {
    // After open(), DO 1 meets asked set and turns echo on without a reply. A later DONT 1 finds
    // it on and no longer asked, so WONT 1 confirms it; a second DONT 1 gets nothing.
    send(reply, no, option);
  }
  if (!enable) on = false;
  asked = false;
}

void TelnetCodec::decode(const uint8_t* wire, size_t length, std::string& data, std::string& reply) {
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = wire[i];
    switch (state_) {
      case State::afterCr:
        // The CR itself was already delivered. The state is reset before the fallthrough because
        // the byte may set it again: CR CR NUL yields two CRs and drops the NUL.
        state_ = State::data;
        // CR NUL, and CR LF from a peer not in binary mode, are one Enter.
        if (c == 0 || (c == '\n' && !him_[kBinary])) break;
        [[fallthrough]];
      case State::data:
        if (c == kIac) {
          state_ = State::iac;
        } else {
          data.push_back(char(c));
          if (c == '\r') state_ = State::afterCr;
        }
        break;
      case State::iac:
        if (c == kIac) {
          data.push_back(char(kIac));
          state_ = State::data;
        } else if (c >= kWill && c <= kDont) {
          verb_ = c;
          state_ = State::option;
        } else if (c == kSb) {
          state_ = State::sub;
        } else {
          state_ = State::data;  // NOP, GA, AYT and the like carry nothing for the door
        }
        break;
      case State::option:
        negotiate(verb_, c, reply);
        state_ = State::data;
        break;
      case State::sub:
        if (c == kIac) state_ = State::subIac;
        break;
      case State::subIac:
        // Subnegotiation content is discarded. Only IAC SE ends it, so a 240 without IAC before
        // it, or a doubled IAC, stays inside.
        state_ = c == kSe ? State::data : State::sub;
        break;
    }
  }
}

namespace {

class TelnetLine : public LineWrapper {
 public:
  explicit TelnetLine(std::unique_ptr<pc::LineEndpoint> inner) : LineWrapper(std::move(inner)) {}

  size_t read(uint8_t* buffer, size_t max) override {
    greet();
    uint8_t raw[4096];
    // Never more raw bytes than the caller can take: decoding only shrinks,
    // so nothing is left over to wait for the next read.
    while (data_.size() < max) {
      // With max 100 and 30 bytes decoded, at most 70 more are requested. Input that was all
      // negotiation adds no data, so the loop reads again until the inner line returns 0.
      size_t n = inner().read(raw, std::min(sizeof raw, max - data_.size()));
      if (n == 0) break;
      std::string reply;
      codec_.decode(raw, n, data_, reply);
      // Replies bypass write(), which would double their IAC bytes.
      if (!reply.empty()) inner().write(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
    }
    size_t n = std::min(max, data_.size());
    data_.copy(reinterpret_cast<char*>(buffer), n);
    data_.erase(0, n);
    return n;
  }

  void write(const uint8_t* data, size_t length) override {
    greet();
    wire_.clear();
    TelnetCodec::encode(data, length, wire_);
    inner().write(reinterpret_cast<const uint8_t*>(wire_.data()), wire_.size());
  }

  void flush() override {
    greet();
    inner().flush();
  }

 private:
  // Sent with the first use of the line, so a line the door never opens
  // stays silent.
  void greet() {
    if (greeted_) return;
    greeted_ = true;
    std::string g = codec_.open();
    inner().write(reinterpret_cast<const uint8_t*>(g.data()), g.size());
  }

  TelnetCodec codec_;
  std::string data_;
  std::string wire_;
  bool greeted_ = false;
};

}  // namespace

std::unique_ptr<pc::LineEndpoint> makeTelnetLine(std::unique_ptr<pc::LineEndpoint> inner) {
  return std::make_unique<TelnetLine>(std::move(inner));
}

}  // namespace host
