/*
 * Suspends the door for a DOS shell on the local screen: it notes the drive, directory and, in
 * text mode, the screen, then puts them back once COMMAND.COM exits.
 */
#include "door/console.h"
#include "door/saved_screen.h"
#include "door/session.h"
#include "door/sysop.h"
#include "pc/dosfile.h"
#include "pc/runtime.h"
#include "screen/screen.h"

void dosShell() {
  bool textMode = session.displayMode == kDisplayAnsi;
  SavedScreen saved;
  if (textMode) saveScreen(saved);

  setColor(14, 0);
  outPrintf("\nYour sysop has dropped to DOS.....\n");
  int drive = dosGetDrive();
  char directory[81];
  dosGetCwd(directory, sizeof directory);

  scrFill(1, 1, 25, 80, ' ', 7);
  cursorMove(1, 1);
  conPuts("Type EXIT to return to the door.....\n");
  dosSpawn("COMMAND.COM", "");
  // The shell may have left another drive and directory current, which would break relative file
  // names.
  dosSetDrive(drive);
  dosChdir(directory);
  // The caller may have hung up while the shell ran: nobody to repaint for.
  endOnLostCarrier();

  if (textMode) {
    scrRestore(1, 1, 25, 80, saved.cells);
    cursorMove(saved.row, saved.column);
    clearScreen();
    repaintScreen(saved);
    returnToSaved(saved);
  }
}
