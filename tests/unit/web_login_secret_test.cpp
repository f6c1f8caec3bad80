// The log-in secret's file: made at first start with 256 random bits, mode
// 0600, in directories of this user's; read back as it is; refused when
// others may read it, when it is a link, or when its secret is too short.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/sim.h"
#include "web/login_secret.h"
#include "web/options.h"

namespace {

mode_t modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  // Keeps the permission bits together with set-user-ID, set-group-ID and sticky, and drops the
  // file type.
  return st.st_mode & 07777;
}

TEST(LoginSecret, IsMadeOnceIntoAFileOnlyItsOwnerMayRead) {
  std::string dir = sim::makeTempDir();
  std::string path = dir + "/config/rezadi/web-token";
  bool made = false;
  web::LoginSecret first = web::LoginSecret::loadOrMake(path, made);
  EXPECT_TRUE(made);
  // Each hex digit holds four bits, so 64 digits carry the 256 bits.
  EXPECT_EQ(first.text().size(), 64u);
  EXPECT_EQ(first.text().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(modeOf(path), 0600u);
  // Neither config nor rezadi existed before, so loadOrMake also creates missing directories.
  EXPECT_EQ(modeOf(dir + "/config/rezadi"), 0700u);
  // The flag is written on both outcomes: it was true from the first call and must come back false
  // when the file is read.
  web::LoginSecret again = web::LoginSecret::loadOrMake(path, made);
  EXPECT_FALSE(made);
  EXPECT_EQ(again.text(), first.text());
  EXPECT_NE(web::LoginSecret::loadOrMake(dir + "/other", made).text(), first.text());
  std::filesystem::remove_all(dir);
}

TEST(LoginSecret, RefusesAFileThatIsNotSafe) {
  std::string dir = sim::makeTempDir();
  // The mode is set after writing, so the umask has no say in it. The path is returned, which lets
  // the loop below create its files within its own list.
  auto write = [&](const std::string& name, const std::string& text, mode_t mode) {
    std::ofstream(dir + "/" + name) << text;
    chmod((dir + "/" + name).c_str(), mode);
    return dir + "/" + name;
  };
  std::string good = write("good", std::string(40, 'k') + "\n", 0600);
  std::filesystem::create_symlink(good, dir + "/link");
  bool made = false;
  // Each file breaks a single rule: the first is long enough but readable by the group, the second
  // is private but four characters long, the third has a space among 41 characters, and the link
  // points to the good file.
  for (const std::string& bad : {write("readable", std::string(40, 'k'), 0640), write("short", "kkkk", 0600),
                                 write("spaces", std::string(20, 'k') + " " + std::string(20, 'k'), 0600),
                                 dir + "/link"})
    EXPECT_THROW(web::LoginSecret::loadOrMake(bad, made), std::runtime_error) << bad;
  // The file ends in a newline, which is not part of the secret.
  EXPECT_EQ(web::LoginSecret::loadOrMake(good, made).text(), std::string(40, 'k'));
  std::filesystem::remove_all(dir);
}

TEST(LoginSecret, MatchesOnlyItself) {
  web::LoginSecret secret("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(secret.matches("0123456789abcdef0123456789abcdef"));
  // The near misses are one character shorter, one longer, and one that differs in its first
  // character, so neither a prefix nor equal length may pass.
  for (const char* other : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
                            "1123456789abcdef0123456789abcdef"})
    EXPECT_FALSE(secret.matches(other)) << other;
}

TEST(Options, CommandLine) {
  web::Options o = web::parseOptions({"--consoles=/run/rezadi", "--listen=[::1]:9000", "--token-file=/t"});
  // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
  // not part of the host.
  EXPECT_EQ(o.listen.host, "::1");
  EXPECT_EQ(o.listen.port, 9000);
  EXPECT_EQ(o.tokenFile, "/t");
  EXPECT_EQ(web::parseOptions({"--consoles=/d"}).listen.host, "127.0.0.1");
  // In turn: no console directory, an empty one, an address without a port, a port above 65535, an
  // empty host, a certificate given alone, and an unknown option.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {}, {"--consoles="}, {"--consoles=/d", "--listen=nowhere"}, {"--consoles=/d", "--listen=h:70000"},
           {"--consoles=/d", "--listen=:80"}, {"--consoles=/d", "--tls-cert=c"}, {"--consoles=/d", "--what=1"}})
    EXPECT_THROW(web::parseOptions(bad), std::runtime_error);
  for (const char* loop : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) EXPECT_TRUE(web::isLoopback(loop)) << loop;
  for (const char* wide : {"0.0.0.0", "::", "192.0.2.1", "bbs.example.org"}) EXPECT_FALSE(web::isLoopback(wide)) << wide;
}

}  // namespace
