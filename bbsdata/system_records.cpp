// SYSDAT1.DAT and SYSDAT2.DAT: their paths and default records.
#include <cstring>

#include "bbsdata/record_text.h"
#include "bbsdata/system_records.h"

namespace {

// Opens the two system files and creates each with default contents only if it does not exist yet.
// Both creators fill the object's own record in memory, then pass createHolding the path they
// tested. The commands here are copied by index into archiverCommands, add at even and extract at
// odd positions.
const char* const kArchiverCommands[14] = {
    "PKZIP.EXE -a -ex %F", "PKUNZIP.EXE -o %F", "ARJ.EXE a %F",        "ARJ.EXE e %F",
    "LHA.EXE a /m %F",     "LHA.EXE e %F",      "PAK.EXE a /c %F",     "PAK.EXE e %F",
    "PAK.EXE a %F",        "PAK.EXE e %F",      "PKZIP.EXE -a -ex %F", "PKUNZIP.EXE -o %F",
    "RAR.EXE a %F",        "RAR.EXE e %F",
};

}  // namespace

// Clears flag bits 19 to 79, so byte 2 keeps its low three bits and bytes 3 to 9 become zero.
void clearSysdat1Reserved(SYSDAT1DATA& record) {
  clearBits(record.sysFlags, kSysFlagsReservedFrom, int16_t(sizeof record.sysFlags));
  std::memset(record.reserved, 0, sizeof record.reserved);
}

int SYSDAT1_DAT::open() { return openIn(sharedFiles.mainDir, "SYSDAT1.DAT"); }

int SYSDAT1_DAT::createDefaults() {
  char file[81];
  if (pathExists(joinPath(file, sharedFiles.mainDir, "SYSDAT1.DAT"))) return 1;
  std::memset(&data, 0, sizeof data);
  setText(data.sysBbsName, "Unnamed BBS");
  setText(data.sysSysopName, "Joe Sysop");
  setText(data.archiveType, "ZIP");
  setText(data.sysText2, "");
  setText(data.virusScanCommand, "SCAN.EXE %F /ALL /NOMEM");
  for (int i = 0; i < 14; ++i) setText(data.archiverCommands[i], kArchiverCommands[i]);
  setText(data.sysDate, "01/01/90");
  data.nodeCount = 0;
  data.sysValue5 = 60;
  data.sysValue6 = 5;
  data.sysValue7 = 60;
  data.sysValue8 = 100;
  data.sysValue9 = 10;
  data.sysValue10 = 60;
  data.sysValue11 = 1;
  data.sysFlags[0] = 0x19;  // bits 0, 3 and 4; bits 1, 2 and 5-18 clear
  clearSysdat1Reserved(data);
  return createHolding(file);
}

int SYSDAT2_DAT::open() { return openIn(sharedFiles.nodeDir, "SYSDAT2.DAT"); }

int SYSDAT2_DAT::createDefaults(const char* mainDirectory) {
  char file[81];
  if (pathExists(joinPath(file, sharedFiles.nodeDir, "SYSDAT2.DAT"))) return 1;
  std::memset(&data, 0, sizeof data);
  if (mainDirectory) {
    // Eighty characters is the longest name taken, as the NUL needs the last byte; a longer one
    // fails before createHolding is reached.
    if (std::strlen(mainDirectory) >= sizeof data.mainDirectory) return -1;
    std::strcpy(data.mainDirectory, mainDirectory);
  } else {
    size_t length = std::strlen(sharedFiles.nodeDir);
    // The backslash is always added; a directory of 80 characters leaves no room.
    if (length + 1 >= sizeof data.mainDirectory) return -1;
    std::memcpy(data.mainDirectory, sharedFiles.nodeDir, length);
    // The memset above supplies the NUL: with 79 characters, the longest allowed, the backslash is
    // byte 79 and byte 80 stays 0.
    data.mainDirectory[length] = '\\';
  }
  return createHolding(file);
}
