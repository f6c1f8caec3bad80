#include "app/door_main.h"

#include "app/app.h"
#include "app/rip_scene.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/runtime.h"

const char* configPath = "";
char pressKeyPrompt[81];
char versionText[81];

void doorMain(int argc, char** argv) {
  startDoor(argc, argv);
  // The argument itself, as start-up left it: any path start-up could open
  // opens again, whatever its length.
  configPath = argv[1];
  setField(session.doorName, "Roreraz Sysop Paging Door (R)");
  setField(pressKeyPrompt, "Press Any Key To Continue");
  setField(versionText, "2.0");

  if (session.displayMode != kDisplayAnsi) outLineStart(ripScene);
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
