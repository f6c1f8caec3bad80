#include "app/door_main.h"

#include "app/app.h"
#include "app/rip_scene.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/runtime.h"

char configPath[81];
char pressKeyPrompt[81];
char versionText[81];

void doorMain(int argc, char** argv) {
  startDoor(argc, argv);
  // A DOS path never exceeds 80 characters; a longer argument is cut.
  setField(configPath, argv[1]);
  setField(session.doorName, "Roreraz Sysop Paging Door (R)");
  setField(pressKeyPrompt, "Press Any Key To Continue");
  setField(versionText, "2.0");

  if (session.displayMode != DISPLAY_ANSI) outLineStart(ripScene);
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
