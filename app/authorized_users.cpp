// REZADI.DAT, one capitalised name per slot, and whether the caller may
// page: listed by full name, or on a node whose page bell is on.
#include "app/authorized_users.h"

#include <cstring>

#include "app/app.h"
#include "app/page_bell.h"
#include "bbsdata/shared_file.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/dosfile.h"

AuthorizedUsers authorizedUsers;

namespace {

constexpr char kFiller[] = "..............";
constexpr char kEndMarker[] = "...............";

[[noreturn]] void userFileMissing() {
  clearScreen();
  drawFrame();
  setColor(14, 0);
  gotoXY(10, 5);
  outPrintf("Error: I Cannot Locate REZADI.DAT Data File.");
  gotoXY(10, 7);
  outPrintf("Make Sure REZADI.DAT Is In The REZADI Current Directory");
  gotoXY(10, 9);
  outPrintf("Please check the VADEDI.DOC for further information on this subject.");
  setColor(7, 8);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
  showClosing();
}

// The next line into slot, at most 80 characters and without its line
// break; a longer line goes on in the next slot, carried holding the first
// character of it. False when the file ends before anything is read.
bool readName(DOSFILE* file, char (&slot)[81], int& carried) {
  size_t length = 0;
  int c = carried == EOF ? dosFgetc(file) : carried;
  carried = EOF;
  for (; c != EOF && c != '\n'; c = dosFgetc(file)) {
    if (length == sizeof slot - 1) {
      carried = c;
      break;
    }
    slot[length++] = char(c);
  }
  if (c == EOF && length == 0) return false;
  slot[length] = '\0';
  return true;
}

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

void loadAuthorizedUsers() {
  DOSFILE* file = dosFopen("REZADI.DAT", "r");
  if (!file) userFileMissing();

  AuthorizedUsers& users = authorizedUsers;
  for (auto& slot : users.userList) std::strcpy(slot, kFiller);
  users.userCount = 0;
  users.namesRead = 0;
  // A pass that meets the end of the file keeps its filler but is counted;
  // the count is put right after the loop.
  int carried = EOF;
  for (int16_t i = 0; i < kUserSlots && !dosFeof(file); ++i) {
    if (readName(file, users.userList[i], carried)) users.namesRead = int16_t(i + 1);
    capitalizeWords(trimSpaces(users.userList[i]));
    ++users.userCount;
  }
  --users.userCount;
  // The end markers go right after the names, so every name is kept.
  for (int16_t i = users.namesRead; i < users.namesRead + 2 && i < kUserSlots; ++i)
    std::strcpy(users.userList[i], kEndMarker);
  dosFclose(file);
}

int16_t notAuthorizedFor(const AuthorizedUsers& users, const char* userName, int16_t pageBellOn) {
  if (pageBellOn == 1) return 0;
  int16_t difference = 1;
  // Only lines of the file can match: a caller named like a filler, or with
  // an empty name, must not gain the right to page.
  for (int16_t i = 0; i < users.namesRead && difference != 0; ++i)
    if (users.userList[i][0] != '\0') difference = compareIgnoringCase(users.userList[i], userName);
  return difference;
}

void checkAuthorized() {
  authorizedUsers.notAuthorized = notAuthorizedFor(authorizedUsers, session.userName, bellCheck.pageBellOn);
}
