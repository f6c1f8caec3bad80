/*
 * Keeps the log-in secret in a file and checks what a browser gives against it. loadOrMake either
 * creates the file with fresh random hex or hands the open descriptor to readSecret, which checks
 * owner, mode and content before accepting it. Either way the result is a LoginSecret holding the
 * text and its SHA-256 digest, and matches compares digests only. Failures are thrown as
 * std::runtime_error, those about the file naming its path.
 */
#include "web/login_secret.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace web {
namespace {

constexpr size_t kMinSecretLength = 32;  // hex digits: 128 bits

std::runtime_error failure(const std::string& path, const std::string& why) {
  return std::runtime_error("token file " + path + ": " + why);
}

// Makes the directories above path that are missing, for this user alone.
void makeParents(const std::string& path) {
  // The search starts after a leading slash and stops before the last component: for /a/b/token it
  // makes /a and /a/b. A directory that is already there is left as it is.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw failure(path, std::strerror(errno));
  }
}

std::string readSecret(int fd, const std::string& path) {
  struct stat st {};
  // The checks look at the open descriptor, not the path, so they concern the very file that is
  // read next.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw failure(path, "not a regular file");
  if (st.st_uid != geteuid()) throw failure(path, "belongs to another user");
  if (st.st_mode & 077) throw failure(path, "others may read or write it (chmod 600 it)");
  char buf[512];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n < 0) throw failure(path, std::strerror(errno));
  std::string secret(buf, size_t(n));
  // The line end written by loadOrMake, or left by an editor, is not part of the secret.
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' '))
    secret.pop_back();
  if (secret.size() < kMinSecretLength || secret.size() >= sizeof buf - 2)
    throw failure(path, "the secret must be 32 to 500 characters");
  for (char c : secret)
    if (c <= ' ' || c > '~') throw failure(path, "the secret must be printable ASCII without spaces");
  return secret;
}

}  // namespace

std::string randomHex(size_t n) {
  std::string bytes(n, '\0');
  // getrandom may be interrupted or return fewer bytes than asked, so the loop goes on until n are
  // there.
  for (size_t got = 0; got < n;) {
    ssize_t r = getrandom(bytes.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    got += size_t(r);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::array<unsigned char, 32> sha256(std::string_view text) {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  if (!EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  return digest;
}

// secret_ is declared before digest_, so it is already filled when the digest is taken from it.
LoginSecret::LoginSecret(std::string secret) : secret_(std::move(secret)), digest_(sha256(secret_)) {}

LoginSecret LoginSecret::loadOrMake(const std::string& path, bool& made) {
  made = false;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    makeParents(path);
    // O_EXCL makes this fail if another process has created the file since the first open, so its
    // secret is not overwritten.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw failure(path, std::strerror(errno));
    std::string secret = randomHex(32);
    std::string line = secret + "\n";
    bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && fsync(fd) == 0;
    ::close(fd);
    if (!written) {
      // A file left half written would be read, and perhaps refused, at the next start.
      unlink(path.c_str());
      throw failure(path, "cannot be written");
    }
    made = true;
    return LoginSecret(std::move(secret));
  }
  if (fd < 0) throw failure(path, std::strerror(errno));
  try {
    std::string secret = readSecret(fd, path);
    ::close(fd);
    return LoginSecret(std::move(secret));
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// Digests of equal length, compared with OpenSSL's constant-time compare:
// neither the length nor a common prefix of the secret shows in the time.
bool LoginSecret::matches(std::string_view given) const {
  auto theirs = sha256(given);
  return CRYPTO_memcmp(theirs.data(), digest_.data(), digest_.size()) == 0;
}

}  // namespace web
