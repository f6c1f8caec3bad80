// Arbitrary bytes from a telnet peer: the decoder never yields more data than
// it was given, and what it yields never contains a command.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::TelnetCodec codec;
  codec.open();
  std::string out, reply;
  // Split the input where its first byte says, to exercise split sequences.
  size_t cut = size ? data[0] % (size + 1) : 0;
  codec.decode(data, cut, out, reply);
  codec.decode(data + cut, size - cut, out, reply);
  if (out.size() > size) std::abort();
  // Every reply is a whole three-byte negotiation.
  if (reply.size() % 3 != 0) std::abort();
  for (size_t i = 0; i < reply.size(); i += 3)
    if (uint8_t(reply[i]) != host::TelnetCodec::kIac || uint8_t(reply[i + 1]) < host::TelnetCodec::kWill)
      std::abort();
  // Escaped again, the data decodes to itself less the NUL after each CR.
  std::string wire, again, ignored;
  host::TelnetCodec::encode(reinterpret_cast<const uint8_t*>(out.data()), out.size(), wire);
  host::TelnetCodec binary;
  const uint8_t agree[] = {host::TelnetCodec::kIac, host::TelnetCodec::kWill, host::TelnetCodec::kBinary};
  binary.decode(agree, sizeof agree, again, ignored);
  binary.decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), again, ignored);
  std::string expected;
  bool afterCr = false;
  for (char c : out) {
    if (afterCr && c == 0) {
      afterCr = false;
      continue;
    }
    expected.push_back(c);
    afterCr = c == '\r';
  }
  if (again != expected) std::abort();
  return 0;
}
