// tribbs-data user find|add|rename: the name and alias indexes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bbsdata/bbs_data.h"
#include "tools/tribbs_data.h"
#include "tools/tribbs_data_records.h"

namespace {

// The index routines refuse these; say why before calling them.
bool indexableName(const char* name) {
  constexpr size_t kLongest = sizeof(USERSINDEX::indexName) - 1;
  if (!*name)
    fail("a name cannot be empty");
  else if (std::strlen(name) > kLongest)
    fail("a name has at most %zu characters: %s", kLongest, name);
  else if (std::strchr(name, '\xFF'))
    fail("a name cannot hold the byte FFh");
  else
    return true;
  return false;
}

bool openIndexes(bool withAliases) {
  if (!mworkFileThere("USERS.IDX")) return false;
  detectShare();
  usersIdx.open(0);
  char alias[81];
  if (withAliases && pathExists(joinPath(alias, mainDir, "MWORK\\ALIAS.IDX"))) aliasIdx.open(1);
  return true;
}

int findUser(const char* name) {
  if (!openIndexes(true)) return 1;
  int16_t number = findUserNumber(name);
  if (number == -1) return fail("no user named %s", name);
  std::printf("%u\n", unsigned(uint16_t(number)));
  return 0;
}

int addUser(const char* name, const char* numberText) {
  long number;
  if (!indexableName(name)) return 1;
  if (!argumentNumber(numberText, 1, 65535, number)) return fail("a user number is 1 to 65535, not %s", numberText);
  if (!openIndexes(false)) return 1;
  int32_t slot = usersIdx.addNewIndexEntry(name, uint16_t(number));
  if (slot == kIndexNamePresent)
    return fail("%s is already in the index, as user %u", name, unsigned(usersIdx.data.indexUserNumber & 0xFFFF));
  if (slot == kIndexFailed) return fail("cannot update %s: nothing added", usersIdx.path);
  if (!slot) return fail("no free slot in %s", usersIdx.path);
  std::printf("%s: user %ld in slot %d\n", name, number, int(slot));
  return 0;
}

int renameUser(const char* oldName, const char* newName) {
  if (!indexableName(newName) || !openIndexes(false)) return 1;
  if (usersIdx.findIndexSlot(newName)) return fail("%s is already in the index", newName);
  int32_t slot = usersIdx.renameIndexEntry(oldName, newName);
  if (slot == kIndexFailed) return fail("cannot update %s: %s not renamed", usersIdx.path, oldName);
  if (!slot) return fail("no user named %s", oldName);
  std::printf("%s: now %s, slot %d\n", oldName, newName, int(slot));
  return 0;
}

}  // namespace

bool argumentNumber(const char* text, long low, long high, long& value) {
  char* end;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return *text && !*end && errno == 0 && value >= low && value <= high;
}

bool mworkFileThere(const char* name) {
  char relative[81], path[81];
  std::snprintf(relative, sizeof relative, "MWORK\\%s", name);
  if (*joinPath(path, mainDir, relative) && pathExists(path)) return true;
  fail("no %s in %s", relative, mainDir);
  return false;
}

int userCommand(int argc, char** argv) {
  if (argc < 3 || !takeDirectory(mainDir, argv[2])) return argc < 3 ? usage(argv[0]) : 1;
  if (std::strcmp(argv[1], "find") == 0 && argc == 4) return findUser(argv[3]);
  if (std::strcmp(argv[1], "add") == 0 && argc == 5) return addUser(argv[3], argv[4]);
  if (std::strcmp(argv[1], "rename") == 0 && argc == 5) return renameUser(argv[3], argv[4]);
  return usage(argv[0]);
}
