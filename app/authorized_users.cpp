// Loads REZADI.DAT, one capitalised name per slot.
#include <cstring>

#include "app/app.h"
#include "app/authorized_users.h"
#include "bbsdata/shared_file.h"
#include "door/console.h"
#include "pc/dosfile.h"

char userList[userSlots][81];
int16_t userCount = 0;
int16_t namesRead = 0;

namespace {

constexpr char filler[] = "..............";
constexpr char endMarker[] = "...............";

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
  outPrintf("%s", pressKeyPrompt);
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

}  // namespace

void loadAuthorizedUsers() {
  DOSFILE* file = dosFopen("REZADI.DAT", "r");
  if (!file) userFileMissing();

  for (auto& slot : userList) std::strcpy(slot, filler);
  userCount = 0;
  namesRead = 0;
  // A pass that meets the end of the file keeps its filler but is counted;
  // the count is put right after the loop.
  int carried = EOF;
  for (int16_t i = 0; i < userSlots && !dosFeof(file); ++i) {
    if (readName(file, userList[i], carried)) namesRead = int16_t(i + 1);
    capitalizeWords(trimSpaces(userList[i]));
    ++userCount;
  }
  --userCount;
  // The end markers go right after the names, so every name is kept.
  for (int16_t i = namesRead; i < namesRead + 2 && i < userSlots; ++i) std::strcpy(userList[i], endMarker);
  dosFclose(file);
}
