// The log-in secret: 256 random bits, made at first start into a file that
// only its owner may read, compared in constant time.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace web {

class LoginSecret {
 public:
  explicit LoginSecret(std::string secret);
  // Reads the secret from path, or makes the file (and its missing
  // directories, mode 0700) with a new one; made says which. A file that
  // is not this user's, that others may read or write, or whose secret is
  // shorter than 128 bits of hex is a std::runtime_error.
  static LoginSecret loadOrMake(const std::string& path, bool& made);

  bool matches(std::string_view given) const;
  const std::string& text() const { return secret_; }

 private:
  std::string secret_;
  std::array<unsigned char, 32> digest_{};
};

// n random bytes from the kernel, as 2n hex digits.
std::string randomHex(size_t n);
// SHA-256 of text.
std::array<unsigned char, 32> sha256(std::string_view text);

}  // namespace web
