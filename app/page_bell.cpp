// The node page-bell check: the TRIBBS directories from configuration lines
// 8 and 9, the node's SYSDAT2.DAT and NODE.DAT read from inside the main
// directory, and back to where the door started.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/page_bell.h"

#include "app/app.h"
#include "bbsdata/bbs_data.h"
#include "door/console.h"
#include "pc/dosfile.h"
#include "pc/runtime.h"
#include "screen/screen.h"

PageBellCheck bellCheck;

namespace {

// The run-time's direct console output: the text in the attribute at the
// cursor, kept on CON so that it stays readable after the program ends.
void consoleWrite(int16_t attribute, const char* text) {
  for (; *text; ++text) {
    scrPutCell(cursorRow(), cursorCol(), uint8_t(*text), attribute);
    conPutc(uint8_t(*text));
  }
}

[[noreturn]] void reportConfigMissing() {
  cursorMove(6, 1);
  consoleWrite(140, "E R R O R !  ");
  beepTimes(6, 900, 250);
  char line[128];
  std::snprintf(line, sizeof line, "I can't find %s !", app.configPath);
  consoleWrite(10, line);
  cursorMove(7, 1);
  consoleWrite(10, "Please check your REZADI current or see REZADI.DOC for more info.");
  rtExit(0);
}

// The next line's first word (up to the first blank), at most 80
// characters; false at the end of the file. A longer word is left out: cut
// short it would name another directory.
bool readFirstWord(char (&word)[81]) {
  char chunk[128];
  size_t length = 0;
  bool inWord = true, tooLong = false, any = false;
  word[0] = 0;
  while (dosFgets(chunk, sizeof chunk, bellCheck.configAgain)) {
    any = true;
    size_t n = std::strlen(chunk);
    for (size_t i = 0; i < n && inWord; ++i) {
      char c = chunk[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        inWord = false;
      } else if (length < 80) {
        word[length++] = c;
      } else {
        tooLong = true;
      }
    }
    if (n > 0 && chunk[n - 1] == '\n') break;
  }
  word[tooLong ? 0 : length] = 0;
  return any;
}

void changeTo(const char* dir) {
  if (std::isalpha(static_cast<unsigned char>(dir[0])))
    dosSetDrive(std::toupper(static_cast<unsigned char>(dir[0])) - 'A');
  if (dir[0]) dosChdir(dir);  // a bare CD changes nothing
}

[[noreturn]] void showNodeDatMissing() {
  clearScreen();
  drawFrame();
  setColor(12, 8);
  beepTimes(6, 750, 200);
  gotoXY(37, 5);
  outPrintf("E R R O R !");

  gotoXY(5, 7);
  setColor(15, 0);
  outPrintf("I can't seem to find your ");
  setColor(14, 0);
  outPrintf("NODE.DAT ");
  setColor(15, 0);
  outPrintf("for this node.");
  gotoXY(5, 8);
  outPrintf("Please check your .CFG file to ensure that line #'s ");
  setColor(10, 0);
  outPrintf("2 ");
  setColor(15, 0);
  outPrintf("and ");
  setColor(10, 0);
  outPrintf("8 ");
  setColor(15, 0);
  gotoXY(5, 9);
  outPrintf("are correct.  Line #2 represents the path to your NODEx drop file");
  gotoXY(5, 10);
  outPrintf("which should be the same as the NODE number your are trying to access.");
  gotoXY(5, 11);
  outPrintf("Line #8 represents the PATH to your TRIBBS MAIN DIRECTORY.");
  gotoXY(5, 13);
  outPrintf("If you should require further assistance please consult REZADI.DOC.");

  setColor(9, 0);
  gotoXY(30, 22);
  outPrintf("%s", app.pressKeyPrompt);
  getKey();
  showClosing();
}

}  // namespace

void readDataPaths() {
  if (bellCheck.configAgain) dosFclose(bellCheck.configAgain);
  bellCheck.configAgain = dosFopen(app.configPath, "r");
  if (!bellCheck.configAgain) reportConfigMissing();
  char skipped[81];
  for (int line = 1; line <= 7; ++line) readFirstWord(skipped);
  readFirstWord(sharedFiles.mainDir);
  readFirstWord(sharedFiles.nodeDir);
}

void saveCurrentDir() { dosGetCwd(bellCheck.savedDir, sizeof bellCheck.savedDir); }

void enterMainDir() { changeTo(sharedFiles.mainDir); }

void checkPageBell() {
  if (!pathExists("NODE.DAT")) showNodeDatMissing();
  // An empty node directory would put the node's files at a drive's root.
  if (!sharedFiles.nodeDir[0]) sharedFiles.dataFileError("Unable to open: %s", "\\SYSDAT2.DAT");
  dataFiles.sysdat2.open();
  dataFiles.sysdat2.checkCount(1);
  dataFiles.sysdat2.read(1);
  dataFiles.sysdat2.close();
  // The field comes from a file: it need not hold a NUL.
  size_t length = 0;
  while (length < 80 && dataFiles.sysdat2.data.mainDirectory[length]) ++length;
  std::memcpy(sharedFiles.mainDir, dataFiles.sysdat2.data.mainDirectory, length);
  sharedFiles.mainDir[length] = 0;
  openBbsData();
  dataFiles.nodeDat.open();
  dataFiles.nodeDat.checkCount(1);
  dataFiles.nodeDat.read(1);
  dataFiles.nodeDat.close();
  bellCheck.nodeRead = true;
  bellCheck.pageBellOn = nodeFlag(dataFiles.nodeDat.data, pageBell) ? 1 : 0;
}

void restoreDir() { changeTo(bellCheck.savedDir); }

uint16_t nodeIdShown() { return bellCheck.nodeRead ? dataFiles.nodeDat.data.nodeId : 0; }
