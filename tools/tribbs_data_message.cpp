// tribbs-data message record and header find: message counts and the
// headers of a message area.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bbsdata/bbs_data.h"
#include "tools/tribbs_data.h"
#include "tools/tribbs_data_records.h"

// Raises the message counts of a sender and an addressee, and finds the record of a header in a
// message area. Both commands call takeDirectory first, as it fills the sharedFiles.mainDir that
// later steps use, then check numbers and files before the real work. Wrong usage returns 2, a
// failure 1.
int messageCommand(int argc, char** argv) {
  if (argc != 6 || std::strcmp(argv[1], "record") != 0) return usage(argv[0]);
  if (!takeDirectory(sharedFiles.mainDir, argv[2])) return 1;
  const char* sender = argv[3];
  const char* addressee = argv[4];
  for (const char* file : {"USERS.DAT", "USERS.IDX", "USERS.SPM", "MCONF.DAT"})
    if (!mworkFileThere(file)) return 1;
  // The data layer's start-up would create a missing one empty.
  char system[81];
  if (!pathExists(joinPath(system, sharedFiles.mainDir, "SYSDAT1.DAT")))
    return fail("no SYSDAT1.DAT in %s", sharedFiles.mainDir);
  // Checked before the data layer's start-up, which would create the user
  // files that are missing.
  dataFiles.mconfDat.open();
  // The mask reads the count as unsigned 16 bits, so a count of -1 becomes 65535 and an accepted
  // conference fits the uint16_t given to recordMessage.
  long conferences = dataFiles.mconfDat.count() & 0xFFFF, conference;
  dataFiles.mconfDat.close();
  if (!argumentNumber(argv[5], 1, conferences, conference))
    return fail("%s has conferences 1 to %ld, not %s", sharedFiles.mainDir, conferences, argv[5]);
  openBbsData();
  // These numbers serve only the report below; recordMessage is given the names.
  int16_t from = findUserNumber(sender);
  int16_t to = findUserNumber(addressee);
  if (!recordMessage(sender, addressee, uint16_t(conference)))
    return fail("cannot update USERS.DAT or USERS.SPM in %s\\MWORK: a count may be missing", sharedFiles.mainDir);
  // An unknown name is reported but still ends with 0. The cast prints high user numbers as
  // positive: -2 shows as 65534.
  if (from == -1) std::printf("sender %s not found: no posted count raised\n", sender);
  else std::printf("sender %s (user %u): one more message posted\n", sender, unsigned(uint16_t(from)));
  if (to == -1) std::printf("addressee %s not found: no waiting count raised\n", addressee);
  else std::printf("addressee %s (user %u): one more message waiting in conference %ld\n", addressee,
                   unsigned(uint16_t(to)), conference);
  return 0;
}

int headerCommand(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "find") != 0) return usage(argv[0]);
  if (!takeDirectory(sharedFiles.mainDir, argv[2])) return 1;
  long area, number;
  if (!argumentNumber(argv[3], 0, 65535, area)) return fail("a message area is 0 to 65535, not %s", argv[3]);
  if (!argumentNumber(argv[4], INT32_MIN, INT32_MAX, number)) return fail("not a 32-bit header number: %s", argv[4]);
  char name[32];
  // Pads to at least four digits: area 7 gives M0007.HDR, area 65535 gives M65535.HDR.
  std::snprintf(name, sizeof name, "M%04ld.HDR", area);
  if (!mworkFileThere(name)) return 1;
  detectShare();
  dataFiles.msgHdr.open(uint16_t(area));
  int16_t record = dataFiles.msgHdr.findHeader(int32_t(number));
  // -1 means not found, so it is never printed as a record.
  if (record == -1) return fail("no header numbered %ld in %s", number, dataFiles.msgHdr.path);
  std::printf("%d\n", int(record));
  return 0;
}
