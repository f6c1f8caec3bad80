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

}  // namespace

void loadAuthorizedUsers() {
  DOSFILE* file = dosFopen("REZADI.DAT", "r");
  if (!file) userFileMissing();

  for (auto& slot : userList) std::strcpy(slot, filler);
  userCount = 0;
  namesRead = 0;
  // A pass that meets the end of the file keeps its filler but is counted;
  // the count is put right after the loop.
  for (int16_t i = 0; i < userSlots && !dosFeof(file); ++i) {
    if (dosFgets(userList[i], sizeof userList[i], file)) namesRead = int16_t(i + 1);
    capitalizeWords(trimSpaces(stripNewline(userList[i])));
    ++userCount;
  }
  --userCount;
  // The end markers go right after the names, so every name is kept.
  for (int16_t i = namesRead; i < namesRead + 2 && i < userSlots; ++i) std::strcpy(userList[i], endMarker);
  dosFclose(file);
}
