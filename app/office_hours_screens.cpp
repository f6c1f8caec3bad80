// The office-hours screens: the check with its page-bell report, the
// no-office-hours screen (shown again from the menu), the two error screens
// of a malformed REZADI.HRS and the wait animation.
#include "app/app.h"
#include "app/office_hours.h"
#include "app/page_bell.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/dosfile.h"
#include "pc/runtime.h"

namespace {

// One spin lasts 45 passes x 4 wheel characters x 15 ms = 2700 ms, plus the drawing. Changing any
// of the three values changes that wait.
constexpr int16_t kSpinPasses = 45;
constexpr char kSpinWheel[] = "|/-\\";
constexpr unsigned kSpinStepMs = 15;

// Leaves through rtExit directly, so the closing screen is not shown, unlike the endings for a
// malformed file.
[[noreturn]] void hoursFileMissing() {
  setColor(12, 0);
  outPrintf("Error: I Cannot Locate The Hours File");
  gotoXY(30, 7);
  outPrintf("Make Sure REZADI.HRS Is In The Current Directory");
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
  rtExit(0);
}

// Only reports: checkPageBell has already set the flag and the node number before this runs, so
// the wheel is a pause and not a real search.
void reportPageBell() {
  setColor(15, 0);
  gotoXY(15, 5);
  outPrintf("Stand by while I check the Page Bell Status ( )");
  // Column 60 is the blank between the parentheses: the text starts at column 15 and the blank is
  // its 46th character. Rewording the text means moving the wheel.
  spin(60, 5);

  gotoXY(23, 7);
  setColor(11, 0);
  outPrintf("The Page Bell on Node # ");
  setColor(12, 0);
  outPrintf("%d ", nodeIdShown());
  setColor(11, 0);
  outPrintf("is ");
  setColor(12, 0);
  outPrintf("%s", bellCheck.pageBellOn == 1 ? "On" : "Off");
  setColor(11, 0);
  outPrintf(".");
  delay(350);
}

// Into officeHours.posted; a missing or malformed file ends the door on its
// screen.
void readHoursFile() {
  DOSFILE* file = dosFopen("REZADI.HRS", "r");
  if (!file) hoursFileMissing();
  HoursFault fault = readPostedHours(file, officeHours.posted);
  // Closed before the fault is examined, because the error screens end the program and never come
  // back here.
  dosFclose(file);
  // A fault does not return from its screen, so passing all three tests means that the posted
  // hours are complete and in range.
  if (fault == HoursFault::format) showHoursFormatError();
  if (fault == HoursFault::hours) showHoursError("Hours");
  if (fault == HoursFault::minutes) showHoursError("Minutes");
}

// The posted hours beside the current time and date.
void showHoursAndNow(const DOSTIME& now, const DOSDATE& today) {
  setColor(14, 0);
  gotoXY(8, 13);
  outPrintf("Posted Sysop Office Hours:");
  gotoXY(50, 13);
  outPrintf("Current Time & Date:");

  gotoXY(50, 15);
  setColor(15, 0);
  outPrintf("Time%c%c%c%c%c%c%c", 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0x1A);
  setColor(12, 0);
  // Padded to two digits, so five past nine reads 09:05, the same form as the posted times beside
  // it.
  outPrintf(" %02d:%02d", now.hour, now.minute);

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
  // The file's own text, which readPostedHours has already held to five characters.
  outPrintf("%s", officeHours.posted.openTime);

  gotoXY(8, 17);
  setColor(15, 0);
  outPrintf("Office Closes%c%c%c%c%c ", 0xC4, 0xC4, 0xC4, 0xC4, 0x1A);
  setColor(12, 0);
  outPrintf("%s", officeHours.posted.closeTime);
}

void showVerdict() {
  gotoXY(23, 19);
  setColor(15, 1);
  outPrintf("The Sysop Is ");
  setColor(12, 9);
  outPrintf("%s", officeHours.available ? "Available " : "Not Available ");
  setColor(15, 1);
  outPrintf("For Chat ! ");

  setColor(7, 0);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  // Holds the verdict until a key is pressed, since the screens that follow clear it.
  getKey();
}

}  // namespace

// Blocks the door while the wheel turns, and leaves the colour at black on black, so the caller
// must set a colour before printing again.
void spin(int16_t column, int16_t row) {
  setColor(12, 0);
  gotoXY(column, row);
  for (int16_t pass = 0; pass < kSpinPasses; ++pass) {
    for (const char* c = kSpinWheel; *c; ++c) {
      outChar(*c);
      delay(kSpinStepMs);
      // Printing moves the cursor on, so it is put back for the next character to overwrite this
      // one. After the last step it also places the final mark over the wheel.
      gotoXY(column, row);
    }
  }
  // Black on black: nothing visible stays behind.
  setColor(0, 0);
  outChar('!');
}

// Reads the clock, reports the page bell, reads the posted hours and decides once for the whole
// session. The menu later uses the stored findings, so a caller who stays past closing time is
// still treated as on arrival.
void checkOfficeHours() {
  officeHours.outOfHours = 0;
  DOSTIME now;
  DOSDATE today;
  // The clock is read before the slow screens, and the same values are shown, stored and judged.
  // The time on the screen therefore always fits the verdict, though it lags by the length of the
  // animations.
  dosGetDate(&today);
  dosGetTime(&now);

  clearScreen();
  drawFrame();
  reportPageBell();

  setColor(15, 0);
  gotoXY(15, 10);
  outPrintf("Stand by while I check the SYSOP office hours ( )");
  // Read before the wheel turns, so a missing or malformed file ends the door without that wait.
  readHoursFile();
  spin(62, 10);
  showHoursAndNow(now, today);

  officeHours.currentHour = now.hour;
  officeHours.currentMinute = now.minute;
  // With 07:00 and 13:00 posted, 07:00 is still out, 07:01 and 12:59 are in, and 13:00 is out
  // again. An opening hour later than the closing hour, as in 20:00 to 02:00, is never in.
  officeHours.available = sysopAvailable(officeHours.posted, now.hour, now.minute) ? 1 : 0;
  showVerdict();
  if (officeHours.available == 1) return;
  // Makes menu choice 2 show the no-hours screen again instead of paging.
  officeHours.outOfHours = 1;
  showNoOfficeHours();
}

// Relies on officeHours.posted being filled, which checkOfficeHours does before the menu can run.
void showNoOfficeHours() {
  clearScreen();
  drawFrame();

  gotoXY(15, 5);
  setColor(10, 0);
  outPrintf("I'm Sorry ");
  setColor(12, 8);
  outPrintf("%s ", session.firstName);
  setColor(10, 0);
  outPrintf("but, the Sysop... ");
  setColor(15, 0);
  outPrintf("%s ", session.sysopName);

  gotoXY(15, 7);
  setColor(10, 0);
  outPrintf("does not have ");
  setColor(14, 0);
  outPrintf("OFFICE HOURS ");
  setColor(10, 0);
  outPrintf("at the present time.");

  gotoXY(15, 9);
  outPrintf("The following is a list of the ");
  setColor(14, 0);
  outPrintf("AVAILABLE PAGING HOURS...");

  gotoXY(15, 11);
  setColor(13, 0);
  outPrintf("Office opens at: ");
  setColor(15, 8);
  outPrintf("%s", officeHours.posted.openTime);

  gotoXY(15, 13);
  setColor(13, 0);
  outPrintf("Office closes at: ");
  setColor(15, 8);
  outPrintf("%s", officeHours.posted.closeTime);

  setColor(10, 0);
  gotoXY(15, 16);
  outPrintf("Thank you for your interest in wanting to chat with me.");
  gotoXY(15, 17);
  outPrintf("Just leave me a message as I will be happy to answer any");
  gotoXY(15, 18);
  outPrintf("questions that you have for me.");

  setColor(7, 8);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
}

void showHoursFormatError() {
  clearScreen();
  drawFrame();
  setColor(12, 0);
  gotoXY(37, 5);
  outPrintf("E R R O R !");
  // Sounds for about 2 seconds under the heading alone; the explanation appears afterwards.
  beepTimes(4, 850, 250);

  setColor(15, 0);
  gotoXY(5, 7);
  outPrintf("You have not entered the time properly in REZADI.HRS file.");
  gotoXY(5, 8);
  outPrintf("Please check this file for the following format:");
  setColor(10, 0);
  gotoXY(5, 10);
  outPrintf("Line #1 is the open hrs.  Example   07:00");
  gotoXY(5, 11);
  outPrintf("Line #2 is the closing hrs.  Example 13:00");
  setColor(15, 0);
  gotoXY(5, 13);
  outPrintf("You probably listed the early morning time as 1:30 instead of 01:30 !");
  gotoXY(5, 14);
  outPrintf("Please see the example above for the correct format.");
  gotoXY(5, 15);
  outPrintf("Also note that REZADI uses Military Time format.  15:00 is 2:00pm");
  setColor(14, 0);
  gotoXY(5, 17);
  outPrintf("If you need further assistance please consult REZADI.DOC.");

  setColor(9, 8);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
  // Ends the door, so the caller never reaches the menu with unusable hours.
  showClosing();
}

void showHoursError(const char* word) {
  // Stores the word, here "Hours" or "Minutes", in the shared findings; the message below prints
  // it from there.
  setField(officeHours.hoursErrorWord, word);
  clearScreen();
  drawFrame();
  setColor(15, 12);
  gotoXY(36, 5);
  outPrintf("E R R O R !");
  beepTimes(4, 850, 200);

  setColor(15, 0);
  gotoXY(5, 7);
  outPrintf("There is an ");
  setColor(14, 0);
  outPrintf("ERROR(S) ");
  setColor(15, 0);
  outPrintf("in your ");
  setColor(11, 0);
  outPrintf("REZADI.HRS ");
  setColor(15, 0);
  outPrintf("file.  You have posted the ");

  gotoXY(5, 8);
  setColor(10, 0);
  outPrintf("%s ", officeHours.hoursErrorWord);
  setColor(15, 0);
  outPrintf("incorrectly.  The minutes can NOT be less than 0 or");
  gotoXY(5, 9);
  outPrintf("greater than 59.  Also your hours can NOT be less than 1");
  gotoXY(5, 10);
  outPrintf("or greater than 23.  Please check your REZADI.HRS and correct");
  gotoXY(5, 11);
  outPrintf("the problem BEFORE progressing any further.  If you need further");
  gotoXY(5, 12);
  outPrintf("assistance please consult your REZADI.DOC file for more information!");

  gotoXY(34, 15);
  setColor(15, 8);
  outPrintf("%c  ", 0x11);
  setColor(14, 0);
  outPrintf("Example(s): ");
  setColor(15, 8);
  outPrintf("%c", 0x10);

  setColor(12, 0);
  gotoXY(5, 15);
  outPrintf("Correct Entry");
  gotoXY(60, 15);
  outPrintf("Incorrect Entry");

  setColor(11, 0);
  gotoXY(5, 17);
  outPrintf("Open   :  15:00");
  gotoXY(5, 19);
  outPrintf("Closed :  21:00");
  gotoXY(60, 17);
  // 01 is a valid hour, so this sample fails on its minutes alone; 24:01 below fails on its hour.
  outPrintf("Open   :  01:65");
  gotoXY(60, 19);
  outPrintf("Closed :  24:01");

  setColor(9, 0);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
  showClosing();
}
