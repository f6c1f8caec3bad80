// The door configuration file, then the local logon or the drop file that
// its first line names.
#include <cctype>
#include <cstring>

#include "comm/comm.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"
#include "pc/runtime.h"

namespace {

// Null while no configuration file is open, so closeConfig can be called at any time, even twice.
DOSFILE* configFile = nullptr;

struct BbsType {
  const char* keyword;
  void (*reader)();
};

// The keywords are compared with the upper-cased first line of the configuration file, so an entry
// added in lower case would never match.
const BbsType kBbsTypes[] = {
    {"GAP", readDoorSys},   {"PCB", readPcboard},      {"SF", readSfdoors},    {"RBBS", readDorinfo},
    {"WC", readCallinfo},   {"TRIBBS", readTribbsSys}, {"WWIV", readChainTxt}, {"DOOR32", readDoor32Sys},
};

// Works in place. The cast keeps characters above 127 from reaching toupper as negative values,
// which it does not accept.
void upperCase(char* text) {
  for (; *text; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

// True when the second argument is LOCAL in any letter case. Both strings must end together: LOC
// stops with an A left in local and LOCALS with an S left in a, so neither passes.
bool localArgument() {
  if (startup.argc < 3) return false;
  const char* a = startup.argv[2];
  const char* local = "LOCAL";
  for (; *a && *local; ++a, ++local)
    if (std::toupper(static_cast<unsigned char>(*a)) != *local) return false;
  return *a == '\0' && *local == '\0';
}

// Cuts the line to size - 1 characters and always terminates it; size must be at least 1.
void copyLine(char* to, size_t size, const char* line) {
  size_t n = strnlen(line, size - 1);
  std::memcpy(to, line, n);
  to[n] = '\0';
}

}  // namespace

void closeConfig() {
  if (configFile) dosFclose(configFile);
  configFile = nullptr;
}

void readConfig() {
  if (startup.argc < 2) startupFatal("ERROR: Config file name not specified on command line!");
  upperCase(startup.argv[1]);
  copyLine(startup.currentFile, sizeof startup.currentFile, startup.argv[1]);
  configFile = dosFopen(startup.argv[1], "r");
  if (!configFile) startupFatal("ERROR: Unable to open file: %s!", startup.argv[1]);

  char bbsType[256];
  char dropDir[256];
  // The file is positional: each readLine takes the next line, so adding, dropping or moving a
  // read shifts every field after it.
  copyLine(bbsType, sizeof bbsType, readLine(configFile));
  copyLine(dropDir, sizeof dropDir, readLine(configFile));
  setField(session.bbsName, readLine(configFile));
  setField(session.sysopName, readLine(configFile));
  session.lockedBaud = lineNumber(readLine(configFile));

  const char* line = readLine(configFile);
  // This line is not upper-cased, so only FOSSIL in capitals selects the driver; other text is
  // taken as an IRQ number from 0 to 15.
  if (std::strcmp(line, "FOSSIL") == 0) {
    session.useFossil = comDetectFossil();
    if (!session.useFossil) startupFatal("ERROR: FOSSIL driver not present!");
  } else {
    int32_t irq = lineNumber(line);
    if (irq < 0 || irq > 15) startupFatal("ERROR: Invalid Nonstandard IRQ!");
    session.irq = int16_t(irq);
  }

  line = readLine(configFile);
  // Any other word leaves displayMode as it was before the call.
  if (std::strcmp(line, "ANSI") == 0)
    session.displayMode = kDisplayAnsi;
  else if (std::strcmp(line, "RIP") == 0)
    session.displayMode = kDisplayRip;
  else if (std::strcmp(line, "FULLRIP") == 0)
    session.displayMode = kDisplayFullrip;
  closeConfig();

  // Tested only after the whole configuration is read, so a local session still gets the names and
  // display mode but needs no drop file.
  if (localArgument()) {
    localLogon();
    return;
  }

  // Room is kept for the backslash, so the directory always ends in one.
  size_t n = strnlen(dropDir, sizeof session.dropPath - 2);
  // Testing n == 0 first avoids reading before the array. C:\BBS has n = 6, so the backslash goes
  // to index 6 and the terminator to index 7.
  if (n == 0 || dropDir[n - 1] != '\\') dropDir[n++] = '\\';
  dropDir[n] = '\0';
  upperCase(dropDir);
  setField(session.dropPath, dropDir);

  upperCase(bbsType);
  for (const BbsType& type : kBbsTypes) {
    if (std::strcmp(bbsType, type.keyword) == 0) {
      type.reader();
      return;
    }
  }
  startupFatal("Invalid BBS type %s!", bbsType);
}

void localLogon() {
  conPuts("\xFE Local Logon\n");
  do {
    conPuts("\xFE Please enter your name: ");
    if (!conGets(session.userName, sizeof session.userName)) {
      // No keyboard will ever answer: asking again would never end.
      conPutc('\n');
      startupFatal("ERROR: No name entered for the local logon!");
    }
  } while (session.userName[0] == '\0');
  setField(session.alias, session.userName);
}
