// The two screens of a malformed REZADI.HRS; both end the door.
#include "app/app.h"
#include "app/office_hours.h"
#include "door/console.h"
#include "door/session.h"

// Holds the word that showHoursError puts into its message, naming which part of the time was
// wrong.
char hoursErrorWord[81] = "";

// Never returns: after the key press it goes to showClosing, which exits the program.
void showHoursFormatError() {
  clearScreen();
  drawFrame();
  setColor(12, 0);
  gotoXY(37, 5);
  outPrintf("E R R O R !");
  // The beeps block before the explanation is drawn: four rounds of 250 ms tone and 250 ms silence
  // take 2 seconds.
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
  // 1:30 has four characters, while a time must have exactly five, so a missing leading zero is
  // enough to be refused.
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
  outPrintf("%s", pressKeyPrompt);
  // The wait is needed because showClosing clears the screen at once.
  getKey();
  showClosing();
}

// Serves both range faults: the text covers hours and minutes together, and only the given word
// differs. Like the format screen, it ends the door.
void showHoursError(const char* word) {
  setField(hoursErrorWord, word);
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
  outPrintf("%s ", hoursErrorWord);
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
  // In the PC character set 0x11 and 0x10 are triangles pointing left and right, towards the
  // correct and the incorrect example columns.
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
  // Each wrong sample breaks one limit: 65 is above the last minute, 59, and 24 is above the last
  // hour, 23.
  outPrintf("Open   :  01:65");
  gotoXY(60, 19);
  outPrintf("Closed :  24:01");

  setColor(9, 0);
  gotoXY(30, 22);
  outPrintf("%s", pressKeyPrompt);
  getKey();
  showClosing();
}
