// The telnet decoder and encoder on the caller's line.
#include <gtest/gtest.h>

#include <string>

#include "host/telnet.h"

namespace {

using host::TelnetCodec;

// Kept as char so that adding one to a std::string appends exactly one byte of the wire sequence.
const char IAC = char(255), DONT = char(254), DO = char(253), WONT = char(252), WILL = char(251),
           SB = char(250), SE = char(240);

struct Decoded {
  std::string data, reply;
};

// Collects only what this call yields, in fresh strings. The codec comes by reference because a
// half-read sequence and the negotiated options must survive from one call to the next.
Decoded decode(TelnetCodec& codec, const std::string& wire) {
  Decoded d;
  codec.decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), d.data, d.reply);
  return d;
}

TEST(TelnetTest, OutputDoublesIac) {
  std::string wire;
  const uint8_t data[] = {'a', 0xFF, 'b', 0xFF, 0xFF};
  TelnetCodec::encode(data, sizeof data, wire);
  EXPECT_EQ(wire, std::string("a") + IAC + IAC + "b" + IAC + IAC + IAC + IAC);
}

TEST(TelnetTest, GreetingOffersEchoSuppressGoAheadAndBinary) {
  TelnetCodec codec;
  EXPECT_EQ(codec.open(), std::string() + IAC + WILL + char(1) + IAC + WILL + char(3) + IAC + WILL + char(0) +
                              IAC + DO + char(3) + IAC + DO + char(0));
}

// Covers three forms of IAC: doubled it is one data byte, with 241 it is a two-byte command, and
// with SB it opens a block that runs to IAC SE. Inside the block the doubled IAC is an escaped
// byte and does not end it, so only the third IAC, followed by SE, does.
TEST(TelnetTest, CommandsAreRemovedAndDoubledIacIsData) {
  TelnetCodec codec;
  Decoded d = decode(codec, std::string("a") + IAC + IAC + "b" + IAC + char(241) + "c" + IAC + SB + char(24) +
                                "xterm" + IAC + IAC + IAC + SE + "d");
  EXPECT_EQ(d.data, std::string("a") + IAC + "bcd");
}

// One byte per call puts a read boundary inside each sequence, so the decoder has to carry its
// state over. The DO for option 31 must be refused once, when its last byte arrives, and the SB
// block must give neither data nor a reply.
TEST(TelnetTest, SequencesSplitAcrossReads) {
  TelnetCodec codec;
  std::string wire = std::string("x") + IAC + IAC + IAC + DO + char(31) + IAC + SB + "abc" + IAC + SE + "y";
  std::string data, reply;
  for (char c : wire) {
    Decoded d = decode(codec, std::string(1, c));
    data += d.data;
    reply += d.reply;
  }
  EXPECT_EQ(data, std::string("x") + IAC + "y");
  EXPECT_EQ(reply, std::string() + IAC + WONT + char(31));
}

struct Negotiation {
  const char* name;
  std::string peer;
  std::string reply;
};

class TelnetNegotiationTest : public ::testing::TestWithParam<Negotiation> {};

// open() runs first so that the codec's own offers are pending and the peer's bytes can count as
// answers to them. Its greeting is discarded; only the reply to the peer is compared.
TEST_P(TelnetNegotiationTest, AnswersWithoutLooping) {
  TelnetCodec codec;
  codec.open();
  EXPECT_EQ(decode(codec, GetParam().peer).reply, GetParam().reply);
}

std::string cmd(char verb, int option) { return std::string() + IAC + verb + char(option); }

// Each case starts from a new codec. WILL 1 is refused although DO 1 is accepted, because
// agreement is kept per direction: this side echoes, the peer may not. In the last case WONT 3
// settles the pending request silently, so the WILL 3 after it is a new offer and gets DO 3.
INSTANTIATE_TEST_SUITE_P(
    Options, TelnetNegotiationTest,
    ::testing::Values(
        Negotiation{"AgreementToOurOffersIsNotAnswered", cmd(DO, 1) + cmd(DO, 3) + cmd(DO, 0) + cmd(WILL, 3) +
                                                              cmd(WILL, 0),
                    ""},
        Negotiation{"RepeatedAgreementStaysQuiet", cmd(DO, 1) + cmd(DO, 1) + cmd(WILL, 0) + cmd(WILL, 0), ""},
        Negotiation{"UnknownRequestsAreRefused", cmd(DO, 24) + cmd(WILL, 31) + cmd(WILL, 1),
                    cmd(WONT, 24) + cmd(DONT, 31) + cmd(DONT, 1)},
        Negotiation{"RefusalOfAnOfferIsNotAnswered", cmd(DONT, 1) + cmd(WONT, 0), ""},
        Negotiation{"TurningOffAnAgreedOptionIsAcknowledged", cmd(DO, 1) + cmd(DONT, 1) + cmd(WILL, 3) + cmd(WONT, 3),
                    cmd(WONT, 1) + cmd(DONT, 3)},
        Negotiation{"UnrequestedOfferOfAKnownOptionIsAccepted", cmd(WONT, 3) + cmd(WILL, 3), cmd(DO, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// The same bytes are decoded twice. Before the peer is binary, CR NUL and CR LF both shrink to CR;
// after its WILL 0 the NUL is still dropped but the LF comes through.
TEST(TelnetTest, EnterArrivesAsOneCarriageReturn) {
  TelnetCodec codec;
  codec.open();
  EXPECT_EQ(decode(codec, std::string("a\r") + char(0) + "b\r\nc").data, "a\rb\rc") << "peer not binary";
  decode(codec, cmd(WILL, 0));
  ASSERT_TRUE(codec.peerBinary());
  EXPECT_EQ(decode(codec, std::string("a\r") + char(0) + "b\r\nc").data, "a\rb\r\nc") << "binary keeps LF";
}

}  // namespace
