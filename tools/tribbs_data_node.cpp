// tribbs-data init, show and pagebell: a node's SYSDAT1.DAT, SYSDAT2.DAT and
// NODE.DAT.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "bbsdata/bbs_data.h"
#include "tools/tribbs_data.h"
#include "tools/tribbs_data_records.h"

namespace {

bool makeSubdirectory(const char* dir, const char* name) {
  char path[81];
  if (!*joinPath(path, dir, name)) return false;
  return isDirectory(path) || dosMkdir(path) == DOS_OK;
}

// The existing file, or a failure naming it.
bool nodeFileThere(const char* name) {
  char path[81];
  if (pathExists(joinPath(path, sharedFiles.nodeDir, name))) return true;
  fail("no %s in %s", name, sharedFiles.nodeDir);
  return false;
}

const char* outcome(int result) { return result == 1 ? "kept" : "created"; }

// A NODE.DAT that is there already is kept, so it must be the node asked for.
bool keptNodeIs(uint16_t number) {
  char path[81];
  if (!pathExists(joinPath(path, sharedFiles.nodeDir, "NODE.DAT"))) return true;
  dataFiles.nodeDat.open();
  dataFiles.nodeDat.checkCount(1);
  int read = dataFiles.nodeDat.read(1);
  dataFiles.nodeDat.close();
  if (read && dataFiles.nodeDat.data.nodeId == number) return true;
  if (!read)
    fail("cannot read %s", path);
  else
    fail("%s is node %u, not %u; init keeps the files that are there", path,
         unsigned(dataFiles.nodeDat.data.nodeId), unsigned(number));
  return false;
}

}  // namespace

// init MAINDIR NODEDIR [--node=N]: the option may stand anywhere after init.
int initCommand(int argc, char** argv) {
  const char* dirs[2];
  int given = 0;
  const char* numberText = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--node=", 7) == 0 && !numberText)
      numberText = argv[i] + 7;
    else if (std::strncmp(argv[i], "--", 2) == 0 || given == 2)
      return usage(argv[0]);
    else
      dirs[given++] = argv[i];
  }
  if (given != 2) return usage(argv[0]);
  long number = 0;
  if (numberText && !argumentNumber(numberText, 1, 65535, number))
    return fail("a node number is 1 to 65535, not %s", numberText);
  if (!takeDirectory(sharedFiles.mainDir, dirs[0]) || !takeDirectory(sharedFiles.nodeDir, dirs[1])) return 1;
  if (numberText && !keptNodeIs(uint16_t(number))) return 1;
  if (!makeSubdirectory(sharedFiles.mainDir, "MWORK") || !makeSubdirectory(sharedFiles.nodeDir, "NWORK"))
    return fail("cannot make MWORK in %s or NWORK in %s", sharedFiles.mainDir, sharedFiles.nodeDir);
  detectShare();  // nodes set up at the same time must not share a number

  // Each file is created whole or not at all, so a failed init can simply be
  // run again.
  int system = dataFiles.sysdat1.createDefaults();
  if (system != 0 && system != 1) return fail("cannot create SYSDAT1.DAT in %s", sharedFiles.mainDir);
  // The default would name the node directory itself; this node's BBS is MAINDIR.
  int node = dataFiles.sysdat2.createDefaults(sharedFiles.mainDir);
  if (node != 0 && node != 1) return fail("cannot create SYSDAT2.DAT in %s", sharedFiles.nodeDir);
  int record = dataFiles.nodeDat.createDefaults(uint16_t(number));
  if (record != 0 && record != 1) return fail("cannot create NODE.DAT in %s", sharedFiles.nodeDir);

  std::printf("%s\\SYSDAT1.DAT %s\n", sharedFiles.mainDir, outcome(system));
  std::printf("%s\\SYSDAT2.DAT %s\n", sharedFiles.nodeDir, outcome(node));
  std::printf("%s\\NODE.DAT %s\n", sharedFiles.nodeDir, outcome(record));
  return 0;
}

int showCommand(int argc, char** argv) {
  if (argc != 2) return usage(argv[0]);
  if (!takeDirectory(sharedFiles.nodeDir, argv[1]) || !nodeFileThere("SYSDAT2.DAT") || !nodeFileThere("NODE.DAT"))
    return 1;
  dataFiles.sysdat2.open();
  dataFiles.sysdat2.checkCount(1);
  dataFiles.sysdat2.read(1);
  dataFiles.sysdat2.close();
  dataFiles.nodeDat.open();
  dataFiles.nodeDat.checkCount(1);
  dataFiles.nodeDat.read(1);
  dataFiles.nodeDat.close();
  std::printf("node: %u\n", unsigned(dataFiles.nodeDat.data.nodeId));
  std::printf("page bell: %s\n", nodeFlag(dataFiles.nodeDat.data, pageBell) ? "on" : "off");
  std::printf("main directory: %.80s\n", dataFiles.sysdat2.data.mainDirectory);
  return 0;
}

int pageBellCommand(int argc, char** argv) {
  if (argc != 3 || (strcasecmp(argv[2], "on") != 0 && strcasecmp(argv[2], "off") != 0)) return usage(argv[0]);
  bool on = strcasecmp(argv[2], "on") == 0;
  if (!takeDirectory(sharedFiles.nodeDir, argv[1]) || !nodeFileThere("NODE.DAT")) return 1;
  detectShare();
  dataFiles.nodeDat.open();
  dataFiles.nodeDat.checkCount(1);
  // One locked read-modify-write, so a change made meanwhile by the BBS is kept.
  sharedFiles.keepLock = 1;
  if (!dataFiles.nodeDat.read(1)) {
    sharedFiles.keepLock = 0;
    dataFiles.nodeDat.close();
    return fail("cannot read NODE.DAT in %s", sharedFiles.nodeDir);
  }
  setNodeFlag(dataFiles.nodeDat.data, pageBell, on);
  clearBits(dataFiles.nodeDat.data.nodeFlags, kNodeFlagsReservedFrom, int16_t(sizeof dataFiles.nodeDat.data.nodeFlags));
  std::memset(dataFiles.nodeDat.data.reserved, 0, sizeof dataFiles.nodeDat.data.reserved);
  int written = dataFiles.nodeDat.write(1);
  dataFiles.nodeDat.close();
  if (!written) return fail("cannot write NODE.DAT in %s", sharedFiles.nodeDir);
  std::printf("page bell: %s\n", on ? "on" : "off");
  return 0;
}
