// May the caller page? Listed by full name, or on a node whose page bell is on.
#include "app/app.h"
#include "app/authorized_users.h"
#include "door/session.h"

namespace {

// Only A-Z fold, as on DOS: the host's locale must not make other bytes equal.
int lowerAscii(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
}

int16_t compareIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = lowerAscii(*a);
    int cb = lowerAscii(*b);
    if (ca != cb || ca == 0) return int16_t(ca - cb);
  }
}

}  // namespace

int16_t notAuthorized = 1;

void checkAuthorized() {
  notAuthorized = 1;
  // Only lines of the file can match: a caller named like a filler, or with
  // an empty name, must not gain the right to page.
  for (int16_t i = 0; i < namesRead; ++i) {
    if (userList[i][0] == '\0') continue;
    notAuthorized = compareIgnoringCase(userList[i], session.userName);
    if (notAuthorized == 0) break;
  }
  if (pageBellOn == 1) notAuthorized = 0;
}
