#include <cctype>
#include <cstring>

#include "comm/comm.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

int doorArgc;
char** doorArgv;

namespace {

DOSFILE* configFile = nullptr;

struct BBSTYPE {
  const char* keyword;
  void (*reader)();
};

const BBSTYPE bbsTypes[] = {
    {"GAP", readDoorSys},   {"PCB", readPcboard},      {"SF", readSfdoors},    {"RBBS", readDorinfo},
    {"WC", readCallinfo},   {"TRIBBS", readTribbsSys}, {"WWIV", readChainTxt}, {"DOOR32", readDoor32Sys},
};

void upperCase(char* text) {
  for (; *text; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

bool localArgument() {
  if (doorArgc < 3) return false;
  const char* a = doorArgv[2];
  const char* local = "LOCAL";
  for (; *a && *local; ++a, ++local)
    if (std::toupper(static_cast<unsigned char>(*a)) != *local) return false;
  return *a == '\0' && *local == '\0';
}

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
  if (doorArgc < 2) startupFatal("ERROR: Config file name not specified on command line!");
  upperCase(doorArgv[1]);
  copyLine(currentFile, sizeof currentFile, doorArgv[1]);
  configFile = dosFopen(doorArgv[1], "r");
  if (!configFile) startupFatal("ERROR: Unable to open file: %s!", doorArgv[1]);

  char bbsType[256];
  char dropDir[256];
  copyLine(bbsType, sizeof bbsType, readLine(configFile));
  copyLine(dropDir, sizeof dropDir, readLine(configFile));
  setField(session.bbsName, readLine(configFile));
  setField(session.sysopName, readLine(configFile));
  session.lockedBaud = lineNumber(readLine(configFile));

  const char* line = readLine(configFile);
  if (std::strcmp(line, "FOSSIL") == 0) {
    session.useFossil = comDetectFossil();
    if (!session.useFossil) startupFatal("ERROR: FOSSIL driver not present!");
  } else {
    int32_t irq = lineNumber(line);
    if (irq < 0 || irq > 15) startupFatal("ERROR: Invalid Nonstandard IRQ!");
    session.irq = int16_t(irq);
  }

  line = readLine(configFile);
  if (std::strcmp(line, "ANSI") == 0)
    session.displayMode = DISPLAY_ANSI;
  else if (std::strcmp(line, "RIP") == 0)
    session.displayMode = DISPLAY_RIP;
  else if (std::strcmp(line, "FULLRIP") == 0)
    session.displayMode = DISPLAY_FULLRIP;
  closeConfig();

  if (localArgument()) {
    localLogon();
    return;
  }

  // Room is kept for the backslash, so the directory always ends in one.
  size_t n = strnlen(dropDir, sizeof session.dropPath - 2);
  if (n == 0 || dropDir[n - 1] != '\\') dropDir[n++] = '\\';
  dropDir[n] = '\0';
  upperCase(dropDir);
  setField(session.dropPath, dropDir);

  upperCase(bbsType);
  for (const BBSTYPE& type : bbsTypes) {
    if (std::strcmp(bbsType, type.keyword) == 0) {
      type.reader();
      return;
    }
  }
  startupFatal("Invalid BBS type %s!", bbsType);
}
