/*
 * Runs the door from start-up to the menu, which never returns. The page bell is checked inside
 * the main directory, and the saved directory is restored afterwards because REZADI.HRS and
 * REZADI.DAT are opened by bare name. checkAuthorized follows both the bell check and the list
 * load because it needs their results.
 */
#include "app/door_main.h"

#include "app/app.h"
#include "app/authorized_users.h"
#include "app/office_hours.h"
#include "app/page_bell.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/runtime.h"

AppValues app;

void doorMain(int argc, char** argv) {
  startDoor(argc, argv);
  // The argument itself, as start-up left it: any path start-up could open
  // opens again, whatever its length.
  app.configPath = argv[1];
  setField(session.doorName, "Roreraz Sysop Paging Door (R)");
  setField(app.pressKeyPrompt, "Press Any Key To Continue");
  setField(app.versionText, "2.0");

  if (session.displayMode != kDisplayAnsi) outLineStart(kRipScene);
  readDataPaths();
  saveCurrentDir();
  enterMainDir();
  checkPageBell();
  restoreDir();
  showTitle();
  checkOfficeHours();
  loadAuthorizedUsers();

  if (!session.ansi) {
    outString("\v\v\v\v\v\vSorry but, Rezadi Software does not support ASCII mode!");
    delay(3000);
    rtExit(0);
  }
  checkAuthorized();
  mainMenu();
}
