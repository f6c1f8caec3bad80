// The user-name and alias indexes: hash, lookup, insertion, removal and
// renaming.
#include <cstring>
#include <initializer_list>

#include "bbsdata/bbs_data.h"
#include "bbsdata/users.h"

namespace {

constexpr size_t kNameWidth = sizeof(USERSINDEX::indexName) - 1;

int upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int32_t nextSlot(int32_t slot) { return slot == kIndexSlots ? 1 : slot + 1; }

// The home slot of a name read from the file, which may fill its field.
int32_t homeOf(const USERSINDEX& entry) {
  char name[sizeof entry.indexName + 1] = {};
  std::memcpy(name, entry.indexName, sizeof entry.indexName);
  return userNameHash(name) + 1;
}

bool sameName(const USERSINDEX& entry, const char* name) {
  size_t i = 0;
  for (; i < sizeof entry.indexName && entry.indexName[i]; ++i)
    if (upper(static_cast<unsigned char>(entry.indexName[i])) != upper(static_cast<unsigned char>(name[i]))) return false;
  return name[i] == '\0';
}

// A negative hash names no slot, a longer name would be stored cut and then
// sit away from its home, and an empty one would look like a free slot.
bool indexable(const char* name) {
  return *name && !std::strchr(name, '\xFF') && std::strlen(name) <= kNameWidth;
}

// An entry at slot whose home lies cyclically after the hole and at or before
// slot is still found with the hole free: its probe run never crosses it.
bool reachableAcross(int32_t hole, int32_t home, int32_t slot) {
  return hole <= slot ? hole < home && home <= slot : hole < home || home <= slot;
}

}  // namespace

int32_t userNameHash(const char* name) {
  int32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    int32_t value = *p == 0xFF ? -1 : upper(*p);
    h = (h * 256 + value) % kIndexSlots;
  }
  return h;
}

// Slots past the end of a short index file are free.
int32_t USERS_IDX::readSlot(int32_t slot) {
  if (slot > count()) {
    std::memset(&data, 0, sizeof data);
    return 1;
  }
  return read(slot);
}

int32_t USERS_IDX::findIndexSlot(const char* name) {
  if (!indexable(name)) return 0;
  int32_t slot = userNameHash(name) + 1;
  for (int32_t probes = 0; probes < kIndexSlots; ++probes, slot = nextSlot(slot)) {
    if (!readSlot(slot) || !data.indexName[0]) return 0;
    if (sameName(data, name)) return slot;
  }
  return 0;
}

int32_t USERS_IDX::addIndexEntry(const char* name, uint16_t number) {
  if (!indexable(name)) return 0;
  int32_t slot = userNameHash(name) + 1;
  for (int32_t probes = 0; probes < kIndexSlots; ++probes, slot = nextSlot(slot)) {
    if (!readSlot(slot)) return kIndexFailed;
    if (data.indexName[0]) continue;
    std::memset(&data, 0, sizeof data);
    std::memcpy(data.indexName, name, std::strlen(name));
    data.indexUserNumber = number;
    return write(slot) ? slot : kIndexFailed;
  }
  return 0;
}

// Linear probing's deletion: every later entry of the run whose home lies at
// or before the hole (cyclically) moves back into it, and the hole moves on
// to where that entry was, until a free slot ends the run. Each entry is
// written into the hole before its old slot is given up, so a failed write
// leaves at worst a second copy of an entry, never one cut off from its home.
int32_t USERS_IDX::removeSlot(int32_t found) {
  int32_t hole = found;
  int32_t slot = nextSlot(found);
  for (int32_t steps = 1; steps < kIndexSlots; ++steps, slot = nextSlot(slot)) {
    if (!readSlot(slot)) return kIndexFailed;
    if (!data.indexName[0]) break;
    if (reachableAcross(hole, homeOf(data), slot)) continue;
    if (!write(hole)) return kIndexFailed;
    hole = slot;
  }
  std::memset(&data, 0, sizeof data);
  return write(hole) ? found : kIndexFailed;
}

int32_t USERS_IDX::removeIndexEntry(const char* name) {
  int32_t found = findIndexSlot(name);
  return found ? removeSlot(found) : 0;
}

int32_t USERS_IDX::renameIndexEntry(const char* oldName, const char* newName) {
  if (!indexable(newName)) return 0;
  int32_t found = findIndexSlot(oldName);
  if (!found) return 0;
  uint16_t number = uint16_t(data.indexUserNumber & 0xFFFF);
  if (removeSlot(found) != found) return kIndexFailed;
  int32_t slot = addIndexEntry(newName, number);
  if (slot > 0) return slot;
  // The slot just freed lies on the old name's run, so it goes back there.
  addIndexEntry(oldName, number);
  return kIndexFailed;
}

int16_t findUserNumber(const char* name) {
  for (USERS_IDX* index : {&usersIdx, &aliasIdx})
    if (index->findIndexSlot(name)) return int16_t(index->data.indexUserNumber & 0xFFFF);
  return -1;
}
