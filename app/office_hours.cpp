// The page-bell report and the office-hours check after the title screen.
#include <cstdlib>

#include "app/app.h"
#include "app/office_hours.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/dosfile.h"
#include "pc/runtime.h"

int16_t available = 0;
int16_t outOfHours = 0;
char openTime[81] = "";
char closeTime[81] = "";
int16_t openHour = 0, openMinute = 0, closeHour = 0, closeMinute = 0;
int16_t currentHour = 0, currentMinute = 0;

namespace {

// The number in two characters of a posted time, as atoi reads it.
int16_t timeField(const char* time, int first) {
  char pair[3] = {time[first], time[first + 1], '\0'};
  return int16_t(std::atoi(pair));
}

[[noreturn]] void hoursFileMissing() {
  setColor(12, 0);
  outPrintf("Error: I Cannot Locate The Hours File");
  gotoXY(30, 7);
  outPrintf("Make Sure REZADI.HRS Is In The Current Directory");
  gotoXY(30, 22);
  outPrintf("%s", pressKeyPrompt);
  getKey();
  rtExit(0);
}

}  // namespace

void checkOfficeHours() {
  outOfHours = 0;
  DOSTIME now;
  DOSDATE today;
  dosGetDate(&today);
  dosGetTime(&now);

  clearScreen();
  drawFrame();
  setColor(15, 0);
  gotoXY(15, 5);
  outPrintf("Stand by while I check the Page Bell Status ( )");
  spin(60, 5);

  gotoXY(23, 7);
  setColor(11, 0);
  outPrintf("The Page Bell on Node # ");
  setColor(12, 0);
  outPrintf("%d ", nodeIdShown());
  setColor(11, 0);
  outPrintf("is ");
  setColor(12, 0);
  outPrintf("%s", pageBellOn == 1 ? "On" : "Off");
  setColor(11, 0);
  outPrintf(".");
  delay(350);

  setColor(15, 0);
  gotoXY(15, 10);
  outPrintf("Stand by while I check the SYSOP office hours ( )");

  DOSFILE* file = dosFopen("REZADI.HRS", "r");
  if (!file) hoursFileMissing();
  int16_t wellFormed = readHoursFile(file);
  dosFclose(file);
  if (!wellFormed) showHoursFormatError();

  openHour = timeField(openTime, 0);
  closeHour = timeField(closeTime, 0);
  if (openHour < 1 || openHour > 23) showHoursError("Hours");
  if (closeHour < 1 || closeHour > 23) showHoursError("Hours");
  openMinute = timeField(openTime, 3);
  closeMinute = timeField(closeTime, 3);
  if (openMinute < 0 || openMinute > 59) showHoursError("Minutes");
  if (closeMinute < 0 || closeMinute > 59) showHoursError("Minutes");

  spin(62, 10);

  setColor(14, 0);
  gotoXY(8, 13);
  outPrintf("Posted Sysop Office Hours:");
  gotoXY(50, 13);
  outPrintf("Current Time & Date:");

  gotoXY(50, 15);
  setColor(15, 0);
  outPrintf("Time%c%c%c%c%c%c%c", 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0x1A);
  setColor(12, 0);
  outPrintf(" %02d:%02d", now.hour, now.minute);
  currentHour = now.hour;
  currentMinute = now.minute;

  gotoXY(50, 17);
  setColor(15, 0);
  outPrintf("Date%c%c%c%c%c%c%c", 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0x1A);
  setColor(12, 0);
  // The screen has room for a two-digit year: 2026 shows as 26.
  outPrintf(" %d-%d-%d", today.month, today.day, today.year % 100);

  gotoXY(8, 15);
  setColor(15, 0);
  outPrintf("Office Opens%c%c%c%c%c%c ", 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0x1A);
  setColor(12, 0);
  outPrintf("%s", openTime);

  gotoXY(8, 17);
  setColor(15, 0);
  outPrintf("Office Closes%c%c%c%c%c ", 0xC4, 0xC4, 0xC4, 0xC4, 0x1A);
  setColor(12, 0);
  outPrintf("%s", closeTime);

  decideAvailable();

  gotoXY(23, 19);
  setColor(15, 1);
  outPrintf("The Sysop Is ");
  setColor(12, 9);
  outPrintf("%s", available ? "Available " : "Not Available ");
  setColor(15, 1);
  outPrintf("For Chat ! ");

  setColor(7, 0);
  gotoXY(30, 22);
  outPrintf("%s", pressKeyPrompt);
  getKey();

  if (available == 1) return;
  outOfHours = 1;
  showNoOfficeHours();
}
