// The user-name and alias indexes: hash, lookup, insertion, removal and
// renaming.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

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

// length is the name's; the last letter and the length are looked at first,
// as names that share a home often share all but their ends.
bool sameName(const USERSINDEX& entry, const char* name, size_t length) {
  if (length == 0 || length > kNameWidth || entry.indexName[length] != 0 ||
      upper(static_cast<unsigned char>(entry.indexName[length - 1])) != upper(static_cast<unsigned char>(name[length - 1])))
    return false;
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

// An index's slots from a start onwards, wrapping from the last slot to the
// first, read in blocks: each block is one locked read of all its slots, of
// 64 slots at first and twice as many each time up to 4096, so that a short
// probe run costs one small read and a long one few large ones. Slots past
// the end of a short file are free.
class SlotRun {
 public:
  SlotRun(USERS_IDX& index, int32_t start) : index_(index), next_(start), inFile_(index.count()) {}

  // The next slot's record, or null when a read failed; slot() is its number.
  // Null also after every slot of the table has been given once.
  const USERSINDEX* next() {
    if (given_ == kIndexSlots) return nullptr;
    if (at_ == blockLength_ && !fill()) return nullptr;
    ++given_;
    slot_ = blockStart_ + at_;
    return &block_[size_t(at_++)];
  }
  int32_t slot() const { return slot_; }
  bool failed() const { return failed_; }

 private:
  static constexpr int32_t kFirstBlock = 64, kLastBlock = 4096;

  bool fill() {
    blockStart_ = next_;
    // A block ends at the table's last slot and at the end of the file.
    int32_t length = std::min({blockSize_, kIndexSlots - blockStart_ + 1, kIndexSlots - given_});
    blockSize_ = std::min(blockSize_ * 2, kLastBlock);
    block_.resize(size_t(length));
    int32_t inBlock = std::clamp(inFile_ - blockStart_ + 1, 0, length);
    int32_t got = inBlock ? index_.readRecords(blockStart_, uint16_t(inBlock), block_.data()) : 0;
    if (inBlock && !got) {
      failed_ = true;
      return false;
    }
    std::fill(block_.begin() + got, block_.end(), USERSINDEX{});
    blockLength_ = length;
    at_ = 0;
    next_ = blockStart_ + length > kIndexSlots ? 1 : blockStart_ + length;
    return true;
  }

  USERS_IDX& index_;
  int32_t next_;
  int32_t inFile_;
  std::vector<USERSINDEX> block_;
  int32_t blockSize_ = kFirstBlock;
  int32_t blockStart_ = 0, blockLength_ = 0, at_ = 0;
  int32_t given_ = 0, slot_ = 0;
  bool failed_ = false;
};

}  // namespace

int32_t userNameHash(const char* name) {
  int32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    int32_t value = *p == 0xFF ? -1 : upper(*p);
    h = (h * 256 + value) % kIndexSlots;
  }
  return h;
}

// The first slot of the name's probe run that is free, or (when looking for
// the name) that holds it, with its record left in data.
int32_t USERS_IDX::probe(const char* name, bool lookingForName) {
  size_t length = std::strlen(name);
  SlotRun run(*this, userNameHash(name) + 1);
  while (const USERSINDEX* entry = run.next()) {
    if (entry->indexName[0] && !(lookingForName && sameName(*entry, name, length))) continue;
    data = *entry;
    return run.slot();
  }
  return run.failed() ? kIndexFailed : 0;
}

int32_t USERS_IDX::findIndexSlot(const char* name) {
  if (!indexable(name)) return 0;
  int32_t slot = probe(name, true);
  return slot > 0 && data.indexName[0] ? slot : 0;
}

int32_t USERS_IDX::putEntry(int32_t slot, const char* name, uint16_t number) {
  std::memset(&data, 0, sizeof data);
  std::memcpy(data.indexName, name, std::strlen(name));
  data.indexUserNumber = number;
  return write(slot) ? slot : kIndexFailed;
}

int32_t USERS_IDX::addIndexEntry(const char* name, uint16_t number) {
  if (!indexable(name)) return 0;
  int32_t slot = probe(name, false);
  return slot > 0 ? putEntry(slot, name, number) : slot;
}

int32_t USERS_IDX::addNewIndexEntry(const char* name, uint16_t number) {
  if (!indexable(name)) return 0;
  int32_t slot = probe(name, true);
  if (slot > 0 && data.indexName[0]) return kIndexNamePresent;
  return slot > 0 ? putEntry(slot, name, number) : slot;
}

// Linear probing's deletion: every later entry of the run whose home lies at
// or before the hole (cyclically) moves back into it, and the hole moves on
// to where that entry was, until a free slot ends the run. Each entry is
// written into the hole before its old slot is given up, so a failed write
// leaves at worst a second copy of an entry, never one cut off from its home.
// The entries moved lie ahead of every slot written, so the blocks read stay
// true to the file.
int32_t USERS_IDX::removeSlot(int32_t found) {
  int32_t hole = found;
  SlotRun run(*this, nextSlot(found));
  while (const USERSINDEX* entry = run.next()) {
    if (run.slot() == found) break;  // the whole table was one run
    if (!entry->indexName[0]) break;
    if (reachableAcross(hole, homeOf(*entry), run.slot())) continue;
    data = *entry;
    if (!write(hole)) return kIndexFailed;
    hole = run.slot();
  }
  if (run.failed()) return kIndexFailed;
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
  for (USERS_IDX* index : {&dataFiles.usersIdx, &dataFiles.aliasIdx})
    if (index->findIndexSlot(name)) return int16_t(index->data.indexUserNumber & 0xFFFF);
  return -1;
}
