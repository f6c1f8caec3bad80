// The user-name and alias indexes: hash, lookup, insertion and renaming.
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

// A negative hash names no slot, and a longer name would be stored cut and
// then sit away from its home.
bool indexable(const char* name) { return !std::strchr(name, '\xFF') && std::strlen(name) <= kNameWidth; }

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
    if (!readSlot(slot)) return 0;
    if (data.indexName[0]) continue;
    std::memset(&data, 0, sizeof data);
    std::memcpy(data.indexName, name, std::strlen(name));
    data.indexUserNumber = number;
    return write(slot) ? slot : 0;
  }
  return 0;
}

int32_t USERS_IDX::renameIndexEntry(const char* oldName, const char* newName) {
  if (!indexable(newName)) return 0;
  int32_t found = findIndexSlot(oldName);
  if (!found) return 0;
  uint16_t number = uint16_t(data.indexUserNumber & 0xFFFF);
  std::memset(&data, 0, sizeof data);
  write(found);
  // Entries that came home to the freed slot and were pushed on move back
  // one slot each; the first entry of another home ends the walk.
  int32_t slot = found;
  for (int32_t steps = 1; steps < kIndexSlots; ++steps) {
    int32_t next = nextSlot(slot);
    if (!readSlot(next) || !data.indexName[0] || homeOf(data) != found) break;
    write(slot);
    std::memset(&data, 0, sizeof data);
    write(next);
    slot = next;
  }
  return addIndexEntry(newName, number);
}

int16_t findUserNumber(const char* name) {
  for (USERS_IDX* index : {&usersIdx, &aliasIdx})
    if (index->findIndexSlot(name)) return int16_t(index->data.indexUserNumber & 0xFFFF);
  return -1;
}
