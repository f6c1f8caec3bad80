// tribbs-data user find|add|rename: the name and alias indexes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bbsdata/bbs_data.h"
#include "tools/tribbs_data.h"
#include "tools/tribbs_data_records.h"

namespace {

// The index routines refuse these; say why before calling them.
bool indexableName(const char* name) {
  // The limit follows the record's own field, one less than its size.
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

// USERS.IDX must be there, and its absence is reported here. ALIAS.IDX is optional: without it a
// lookup goes on with the names alone.
bool openIndexes(bool withAliases) {
  if (!mworkFileThere("USERS.IDX")) return false;
  detectShare();
  dataFiles.usersIdx.open(0);
  char alias[81];
  if (withAliases && pathExists(joinPath(alias, sharedFiles.mainDir, "MWORK\\ALIAS.IDX"))) dataFiles.aliasIdx.open(1);
  return true;
}

int findUser(const char* name) {
  if (!openIndexes(true)) return 1;
  int16_t number = findUserNumber(name);
  if (number == -1) return fail("no user named %s", name);
  // The number comes back signed, so the cast restores the upper half: 40000 arrives as -25536 and
  // is printed as 40000.
  std::printf("%u\n", unsigned(uint16_t(number)));
  return 0;
}

bool userNumber(const char* text, long& number) {
  if (argumentNumber(text, 1, 65535, number)) return true;
  fail("a user number is 1 to 65535, not %s", text);
  return false;
}

// For a list, refused concerns one line and the next is still tried; stop ends the whole run.
enum class Added { yes, refused, stop };

// One name into the open USERS.IDX: refused when it is there already; stop
// when nothing more can go in.
Added addOne(const char* name, long number) {
  int32_t slot = dataFiles.usersIdx.addNewIndexEntry(name, uint16_t(number));
  if (slot == kIndexNamePresent) {
    // The mask keeps the low 16 bits, so a high user number is not printed as a sign-extended one.
    fail("%s is already in the index, as user %u", name, unsigned(dataFiles.usersIdx.data.indexUserNumber & 0xFFFF));
    return Added::refused;
  }
  // Slot 0 means a full index and kIndexFailed a failed update; the message below tells them apart
  // by testing for zero.
  if (slot == kIndexFailed || slot == 0) {
    fail(slot ? "cannot update %s: nothing added" : "no free slot in %s", dataFiles.usersIdx.path);
    return Added::stop;
  }
  std::printf("%s: user %ld in slot %d\n", name, number, int(slot));
  return Added::yes;
}

int addUser(const char* name, const char* numberText) {
  long number;
  // The arguments are checked before any file is looked at.
  if (!indexableName(name) || !userNumber(numberText, number) || !openIndexes(false)) return 1;
  return addOne(name, number) == Added::yes ? 0 : 1;
}

// A list of "NUMBER NAME" lines (blanks between, the rest of the line the
// name), "-" for standard input: every line is tried and each refusal named;
// a full index or a write the disk refuses ends the list there.
int addUsersFrom(const char* listPath) {
  bool standardInput = std::strcmp(listPath, "-") == 0;
  std::FILE* list = standardInput ? stdin : std::fopen(listPath, "r");
  if (!list) return fail("cannot read %s: %s", listPath, std::strerror(errno));
  int code = openIndexes(false) ? 0 : 1;
  char line[1024];
  for (int lineNumber = 1; code != 2 && std::fgets(line, sizeof line, list); ++lineNumber) {
    // Failures reported while this line is handled carry the list and line, such as "new.txt:3: ".
    // The context is emptied after the loop.
    failureContext(std::string(listPath) + ":" + std::to_string(lineNumber) + ": ");
    size_t length = std::strlen(line);
    if (length == sizeof line - 1 && line[length - 1] != '\n') {
      fail("the line is too long");
      // The rest of the long line is read off, or its tail would be taken for the next entry.
      for (int c; (c = std::fgetc(list)) != EOF && c != '\n';) continue;
      code = 1;
      continue;
    }
    while (length > 0 && std::strchr("\r\n \t", line[length - 1])) line[--length] = 0;
    // With "  12  John Doe" the number text becomes "12" and the name "John Doe"; blanks inside
    // the name stay.
    char* numberText = line + std::strspn(line, " \t");
    if (!*numberText) continue;
    char* name = numberText + std::strcspn(numberText, " \t");
    // A line with a number alone leaves name at the terminating zero, and indexableName then
    // refuses it as empty.
    if (*name) *name++ = 0;
    name += std::strspn(name, " \t");
    long number;
    Added added = userNumber(numberText, number) && indexableName(name) ? addOne(name, number) : Added::refused;
    // A later success never resets code, so one refused line is enough for a failing exit. The
    // value 2 is what the loop condition stops on.
    if (added != Added::yes) code = added == Added::stop ? 2 : 1;
  }
  failureContext("");
  if (!standardInput) std::fclose(list);
  return code ? 1 : 0;
}

int renameUser(const char* oldName, const char* newName) {
  if (!indexableName(newName) || !openIndexes(false)) return 1;
  // The new name is looked up first, so that a rename cannot put the same name into the index
  // twice.
  if (dataFiles.usersIdx.findIndexSlot(newName)) return fail("%s is already in the index", newName);
  int32_t slot = dataFiles.usersIdx.renameIndexEntry(oldName, newName);
  if (slot == kIndexFailed) return fail("cannot update %s: %s not renamed", dataFiles.usersIdx.path, oldName);
  if (!slot) return fail("no user named %s", oldName);
  std::printf("%s: now %s, slot %d\n", oldName, newName, int(slot));
  return 0;
}

}  // namespace

bool argumentNumber(const char* text, long low, long high, long& value) {
  char* end;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise spoil the test.
  errno = 0;
  value = std::strtol(text, &end, 10);
  // Empty text, trailing characters as in "12x", overflow and values outside the range all fail.
  // Leading blanks and a sign pass, as strtol takes them. The value is written even on failure.
  return *text && !*end && errno == 0 && value >= low && value <= high;
}

bool mworkFileThere(const char* name) {
  char relative[81], path[81];
  std::snprintf(relative, sizeof relative, "MWORK\\%s", name);
  if (*joinPath(path, sharedFiles.mainDir, relative) && pathExists(path)) return true;
  fail("no %s in %s", relative, sharedFiles.mainDir);
  return false;
}

int userCommand(int argc, char** argv) {
  // The count is compared first, so argv[1] is read only when it exists. It includes the command's
  // own name: "add DIR NAME NUMBER" makes 5.
  auto is = [&](const char* form, int count) { return argc == count && std::strcmp(argv[1], form) == 0; };
  bool fromList = is("add", 4) && std::strncmp(argv[3], "--from=", 7) == 0;
  if (!is("find", 4) && !fromList && !is("add", 5) && !is("rename", 5)) return usage(argv[0]);
  if (!takeDirectory(sharedFiles.mainDir, argv[2])) return 1;
  if (fromList) return addUsersFrom(argv[3] + 7);
  if (is("find", 4)) return findUser(argv[3]);
  return is("add", 5) ? addUser(argv[3], argv[4]) : renameUser(argv[3], argv[4]);
}
