// The name indexes and the message counts of the user files.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bbsdata/users.h"
#include "tests/unit/bbsdata_file_size_limit.h"
#include "tests/unit/bbsdata_fixture.h"

namespace bbsdata_test {
namespace {

// A slot holds the name in bytes 0 to 60, padded with zeros, and the user number in bytes 61 to
// 64, low byte first. Slots are numbered from 1, so slot n starts at (n - 1) * kSlot.
constexpr size_t kSlot = sizeof(USERSINDEX);

// Four-letter names by home slot, to build collisions and neighbours.
const std::vector<std::string>& namesWithHome(int32_t home) {
  // The home is the hash plus 1, as slots count from 1. The table of 26 * 26 * 26 * 26 = 456976
  // names is built at the first call and then kept, since building it for each home would be slow.
  // Names of one home come in alphabetical order, and a home that none of them reaches makes at()
  // throw.
  static std::map<int32_t, std::vector<std::string>> table = [] {
    std::map<int32_t, std::vector<std::string>> t;
    char name[5] = {};
    for (name[0] = 'A'; name[0] <= 'Z'; ++name[0])
      for (name[1] = 'A'; name[1] <= 'Z'; ++name[1])
        for (name[2] = 'A'; name[2] <= 'Z'; ++name[2])
          for (name[3] = 'A'; name[3] <= 'Z'; ++name[3]) t[userNameHash(name) + 1].push_back(name);
    return t;
  }();
  return table.at(home);
}

std::string slotBytes(const std::string& name, uint32_t number) {
  std::string s(kSlot, '\0');
  s.replace(0, name.size(), name);
  for (int i = 0; i < 4; ++i) s[61 + i] = char(number >> (8 * i));
  return s;
}

// Plants index files byte by byte and reads them back from the host, so the checks don't lean on
// the code under test. A test can also build a state such as an entry behind a gap.
class Users : public BbsDataTest {
 protected:
  // A full-size empty index with the given entries planted.
  void plantIndex(const std::map<int32_t, std::pair<std::string, uint32_t>>& entries, const char* file = "USERS.IDX") {
    std::string bytes(size_t(kIndexSlots) * kSlot, '\0');
    for (auto& [slot, entry] : entries) bytes.replace(size_t(slot - 1) * kSlot, kSlot, slotBytes(entry.first, entry.second));
    writeHost(std::string("MWORK/") + file, bytes);
    dataFiles.usersIdx.open(0);
    dataFiles.aliasIdx.open(1);
  }
  std::string slotName(int32_t slot) {
    std::string bytes = readHost("MWORK/USERS.IDX").substr(size_t(slot - 1) * kSlot, 61);
    return bytes.substr(0, bytes.find('\0'));
  }
  uint32_t slotNumber(int32_t slot) {
    std::string b = readHost("MWORK/USERS.IDX").substr(size_t(slot - 1) * kSlot + 61, 4);
    return uint8_t(b[0]) | uint8_t(b[1]) << 8 | uint8_t(b[2]) << 16 | uint32_t(uint8_t(b[3])) << 24;
  }
};

// Each step is hash * 256 plus the upper-case character, modulo 65521: A is 65, AB is 65 * 256 +
// 66 = 16706, and ABC folds 4276803 to 17938. A byte of 0x80 counts as 128, not as a negative
// number, while 0xFF gives -1, which is no hash.
TEST(UserNameHash, Values) {
  EXPECT_EQ(userNameHash(""), 0);
  EXPECT_EQ(userNameHash("a"), 65);
  EXPECT_EQ(userNameHash("A"), 65);
  EXPECT_EQ(userNameHash("AB"), 16706);
  EXPECT_EQ(userNameHash("ab"), 16706);
  EXPECT_EQ(userNameHash("\x80"), 128);
  EXPECT_EQ(userNameHash("\xFF"), -1);
  // The modulus folds a long name.
  EXPECT_EQ(userNameHash("ABC"), (16706 * 256 + 67) % 65521);
}

TEST_F(Users, FindMatchesLettersInAnyCase) {
  plantIndex({{userNameHash("JOE") + 1, {"Joe", 7}}});
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("jOE"), userNameHash("JOE") + 1);
  EXPECT_EQ(int32_t(dataFiles.usersIdx.data.indexUserNumber), 7);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("Joe2"), 0);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("Jo"), 0);
}

TEST_F(Users, LookupStopsAtFreeSlot) {
  const auto& names = namesWithHome(500);
  // The second name lies two slots past its home, beyond a free slot.
  plantIndex({{500, {names[0], 1}}, {502, {names[1], 2}}});
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(names[0].c_str()), 500);
  // The probe starts at 500 and ends at the free slot 501, so the entry on 502 is lost to lookups.
  // This is why a removal has to close the gap it makes.
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(names[1].c_str()), 0);
}

TEST_F(Users, AddProbesPastCollisionsAndWraps) {
  plantIndex({});
  // These names have the last slot as their home. The first add takes 65521, the second finds it
  // taken and goes on at slot 1, and the repeated name lands on slot 2. A lookup meets the older
  // entry first, hence number 3 and not 9.
  const auto& last = namesWithHome(kIndexSlots);
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry(last[0].c_str(), 3), kIndexSlots);
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry(last[1].c_str(), 4), 1);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(last[1].c_str()), 1);
  EXPECT_EQ(slotName(1), last[1]);
  EXPECT_EQ(slotNumber(1), 4u);
  // Adding a name twice makes two entries.
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry(last[0].c_str(), 9), 2);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(last[0].c_str()), kIndexSlots);
  EXPECT_EQ(int32_t(dataFiles.usersIdx.data.indexUserNumber), 3);
}

TEST_F(Users, AddToEmptyFileGrowsIt) {
  writeHost("MWORK/USERS.IDX", "");
  dataFiles.usersIdx.open(0);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("AB"), 0);
  // AB hashes to 16706 and so belongs on slot 16707. The file grows just far enough to hold that
  // slot, not to the full table.
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry("AB", 12), 16707);
  EXPECT_EQ(readHost("MWORK/USERS.IDX").size(), 16707 * kSlot);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("ab"), 16707);
  EXPECT_EQ(slotNumber(16707), 12u);
}

TEST_F(Users, RenameMovesBackOnlyEntriesOfTheFreedHome) {
  const auto& home = namesWithHome(1000);
  const std::string other = namesWithHome(1003)[0];
  const std::string renamed = namesWithHome(2000)[0];
  plantIndex({{1000, {home[0], 1}}, {1001, {home[1], 2}}, {1002, {home[2], 3}}, {1003, {other, 4}}});
  // Slot 1000 becomes free; home[1] and home[2] each move back one slot, and 1002 is left as the
  // gap. The entry on 1003 is at its own home and stays: lookups for it start there and would miss
  // it on 1002. The user number goes along to the new name.
  EXPECT_EQ(dataFiles.usersIdx.renameIndexEntry(home[0].c_str(), renamed.c_str()), 2000);
  EXPECT_EQ(slotName(1000), home[1]);
  EXPECT_EQ(slotName(1001), home[2]);
  EXPECT_EQ(slotName(1002), "");
  EXPECT_EQ(slotName(1003), other);
  EXPECT_EQ(slotNumber(2000), 1u);
  for (auto& n : {home[1], home[2], other, renamed}) EXPECT_NE(dataFiles.usersIdx.findIndexSlot(n.c_str()), 0) << n;
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(home[0].c_str()), 0);
}

TEST_F(Users, RenameNeighbourOfAnotherHomeStays) {
  const std::string first = namesWithHome(3000)[0];
  const std::string neighbour = namesWithHome(3001)[0];
  const std::string renamed = namesWithHome(4000)[0];
  plantIndex({{3000, {first, 8}}, {3001, {neighbour, 9}}});
  EXPECT_EQ(dataFiles.usersIdx.renameIndexEntry(first.c_str(), renamed.c_str()), 4000);
  EXPECT_EQ(slotName(3000), "");
  EXPECT_EQ(slotName(3001), neighbour);
  EXPECT_EQ(slotNumber(4000), 8u);
}

// ---- removal: every name left stays found ----

struct Planted {
  int32_t slot, home;
};
struct RemovalCase {
  const char* what;
  std::vector<Planted> before;   // entry i is user i + 1
  int32_t removed;               // the slot whose entry is removed
  std::map<int32_t, int> after;  // slot -> entry; the other slots of before are free
};

// In the first case the hole is 17696. Entry 1, of home 17696, moves there and leaves 17697 open;
// entry 2, of home 17697, can then move from 17698 to 17697. An entry may fill a hole only if the
// hole doesn't lie before its home in probe order, which goes on from 65521 to 1. So with a hole
// on 65521 the entry of home 1 stays put, and the one on slot 2, of home 65521, fills the hole.
const RemovalCase kRemovals[] = {
    {"a later entry of an earlier home moves back past one of its own home",
     {{17696, 17696}, {17697, 17696}, {17698, 17697}}, 17696, {{17696, 1}, {17697, 2}}},
    {"an entry at its home stays, one behind it comes back",
     {{100, 100}, {101, 101}, {102, 100}}, 100, {{100, 2}, {101, 1}}},
    {"nothing follows the last of a run", {{200, 200}, {201, 200}}, 201, {{200, 0}}},
    {"from the middle of a run", {{300, 300}, {301, 300}, {302, 300}, {303, 302}}, 301,
     {{300, 0}, {301, 2}, {302, 3}}},
    {"entries of homes before the hole come back, others stay",
     {{400, 400}, {401, 400}, {402, 402}, {403, 401}, {404, 404}, {405, 402}}, 400,
     {{400, 1}, {401, 3}, {402, 2}, {403, 5}, {404, 4}}},
    {"a run that wraps past the last slot",
     {{65520, 65520}, {65521, 65520}, {1, 65521}, {2, 1}, {3, 65520}}, 65520,
     {{65520, 1}, {65521, 2}, {1, 3}, {2, 4}}},
    {"a hole on the last slot: home 1 stays, home 65521 comes back",
     {{65521, 65521}, {1, 1}, {2, 65521}}, 65521, {{65521, 2}, {1, 1}}},
    {"a hole on slot 1 takes an entry whose home is the last slot",
     {{65521, 65521}, {1, 65521}, {2, 65521}, {3, 3}}, 1, {{65521, 0}, {1, 2}, {3, 3}}},
};

// Six-character names of one home, as many as a test needs: five letters
// and the letter or digit that brings the hash to the home.
std::vector<std::string> manyNamesWithHome(int32_t home, size_t count) {
  std::vector<std::string> names;
  char name[7] = {};
  for (int prefix = 0; prefix < 26 * 26 * 26 * 26 * 26 && names.size() < count; ++prefix) {
    for (int i = 0, p = prefix; i < 5; ++i, p /= 26) name[i] = char('A' + p % 26);
    name[5] = 0;
    // Solves (hash * 256 + last) % 65521 = home - 1 for last. AAAAA hashes to 19821, and 19821 *
    // 256 leaves 29059, so for home 29125 last is 29124 - 29059 = 65, the letter A. The slot count
    // is added before the final modulo because a C++ remainder can be negative.
    int32_t last = ((home - 1) - userNameHash(name) * 256 % kIndexSlots + kIndexSlots) % kIndexSlots;
    if ((last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9')) {
      name[5] = char(last);
      names.push_back(name);
    }
  }
  return names;
}

class Removal : public Users {
 protected:
  // Names by entry, each the next unused one of its home.
  static std::vector<std::string> namesOf(const std::vector<Planted>& entries) {
    std::map<int32_t, size_t> used;
    std::vector<std::string> names;
    for (const Planted& e : entries) names.push_back(manyNamesWithHome(e.home, 8).at(used[e.home]++));
    return names;
  }
  std::string slotIn(const char* file, int32_t slot) {
    return readHost(std::string("MWORK/") + file).substr(size_t(slot - 1) * kSlot, kSlot);
  }
};

TEST_F(Removal, ClustersKeepEveryOtherNameFound) {
  for (const char* file : {"USERS.IDX", "ALIAS.IDX"}) {
    USERS_IDX& index = std::string(file) == "USERS.IDX" ? dataFiles.usersIdx : dataFiles.aliasIdx;
    for (const RemovalCase& k : kRemovals) {
      SCOPED_TRACE(std::string(file) + ": " + k.what);
      std::vector<std::string> names = namesOf(k.before);
      std::map<int32_t, std::pair<std::string, uint32_t>> planted;
      int removed = -1;
      for (size_t i = 0; i < k.before.size(); ++i) {
        planted[k.before[i].slot] = {names[i], uint32_t(i + 1)};
        if (k.before[i].slot == k.removed) removed = int(i);
      }
      ASSERT_GE(removed, 0);
      plantIndex(planted, file);
      EXPECT_EQ(index.removeIndexEntry(names[size_t(removed)].c_str()), k.removed);
      for (const Planted& e : k.before) {
        auto at = k.after.find(e.slot);
        // Slots are compared whole: a freed one must be zero throughout, and a moved one must
        // carry its name and number unchanged. Entry i has number i + 1.
        std::string expected =
            at == k.after.end() ? std::string(kSlot, '\0') : slotBytes(names[size_t(at->second)], uint32_t(at->second + 1));
        EXPECT_TRUE(slotIn(file, e.slot) == expected) << "slot " << e.slot;
      }
      for (auto [slot, entry] : k.after) {
        EXPECT_EQ(index.findIndexSlot(names[size_t(entry)].c_str()), slot) << names[size_t(entry)];
        EXPECT_EQ(int32_t(index.data.indexUserNumber), entry + 1);
      }
      EXPECT_EQ(index.findIndexSlot(names[size_t(removed)].c_str()), 0);
    }
  }
}

// Probe runs of up to 300 entries of one home, read in blocks of 64, 128,
// 256 slots: every entry is found wherever a block ends, a run can wrap past
// the last slot inside a block, and the end of a short file ends the run.
TEST_F(Removal, LongRunsReadInBlocks) {
  // From 65400 the run covers 122 slots up to 65521 and then 178 from slot 1. The file of 1150
  // slots takes only 151 of its 300 entries, on slots 1000 to 1150, so that run ends with the file
  // and not at a free slot.
  struct Case {
    int32_t home, entries, fileSlots;
  } cases[] = {{100, 300, kIndexSlots}, {65400, 300, kIndexSlots}, {65521, 70, kIndexSlots}, {1000, 300, 1150}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.home) + " " + std::to_string(k.entries));
    std::vector<std::string> names = manyNamesWithHome(k.home, size_t(k.entries) + 1);
    std::string bytes(size_t(k.fileSlots) * kSlot, '\0');
    auto slotOf = [&](int32_t i) { return (k.home - 1 + i) % kIndexSlots + 1; };
    int32_t planted = 0;
    for (; planted < k.entries && slotOf(planted) <= k.fileSlots; ++planted)
      bytes.replace(size_t(slotOf(planted) - 1) * kSlot, kSlot, slotBytes(names[size_t(planted)], uint32_t(planted + 1)));
    writeHost("MWORK/USERS.IDX", bytes);
    dataFiles.usersIdx.open(0);
    for (int32_t i = 0; i < planted; ++i) {
      ASSERT_EQ(dataFiles.usersIdx.findIndexSlot(names[size_t(i)].c_str()), slotOf(i)) << i;
      ASSERT_EQ(int32_t(dataFiles.usersIdx.data.indexUserNumber), i + 1);
    }
    const std::string& missing = names[size_t(k.entries)];
    EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(missing.c_str()), 0);
    EXPECT_EQ(dataFiles.usersIdx.data.indexName[0], 0) << "the free slot's record is left";
    // addNewIndexEntry refuses a name that is present and leaves the record it found in data,
    // where addIndexEntry would make a second entry. The missing name goes to the first slot after
    // the run; in the short file that is 1151, one past its end, so the file has to grow.
    EXPECT_EQ(dataFiles.usersIdx.addNewIndexEntry(names[0].c_str(), 9), kIndexNamePresent);
    EXPECT_EQ(int32_t(dataFiles.usersIdx.data.indexUserNumber), 1);
    EXPECT_EQ(dataFiles.usersIdx.addNewIndexEntry(missing.c_str(), 9), slotOf(planted));
    EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(missing.c_str()), slotOf(planted));
  }
}

TEST_F(Removal, TheIssuesRenameLeavesTheThirdUserFound) {
  writeHost("MWORK/USERS.IDX", "");
  dataFiles.usersIdx.open(0);
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry("AAP", 1), 17696);
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry("BAA", 2), 17697);
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry("AAQ", 3), 17698);
  // AAP and BAA share home 17696, so BAA took 17697, the home of AAQ, and pushed AAQ on to 17698.
  // The rename frees 17696. If only BAA moved back, 17697 would be free and a lookup for AAQ would
  // end there.
  EXPECT_GT(dataFiles.usersIdx.renameIndexEntry("AAP", "ZZZ"), 0);
  EXPECT_EQ(findUserNumber("AAQ"), 3);
  EXPECT_EQ(findUserNumber("BAA"), 2);
  EXPECT_EQ(findUserNumber("ZZZ"), 1);
  EXPECT_EQ(findUserNumber("AAP"), -1);
}

TEST_F(Removal, RemovingAMissingNameChangesNothing) {
  plantIndex({{3000, {namesWithHome(3000)[0], 8}}, {3001, {namesWithHome(3000)[1], 9}}});
  std::string before = readHost("MWORK/USERS.IDX");
  EXPECT_EQ(dataFiles.usersIdx.removeIndexEntry(namesWithHome(3000)[2].c_str()), 0);
  EXPECT_EQ(dataFiles.usersIdx.removeIndexEntry("\xFF"), 0);
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == before);
}

// Random adds, renames and removals among names crowded around the end of the
// table, so that runs collide, merge and wrap: after each change every name
// still there is found with the number it was given, and no other is found.
TEST_F(Removal, AnySequenceOfChangesKeepsEveryNameFound) {
  // Ten homes with five names each give 50 names, from home 65515 round the end of the table to
  // home 8. So many names on so few homes make the runs merge.
  std::vector<std::string> pool;
  for (int32_t home : {65515, 65517, 65518, 65520, 65521, 1, 2, 4, 7, 8})
    for (const std::string& name : manyNamesWithHome(home, 5)) pool.push_back(name);
  for (USERS_IDX* index : {&dataFiles.usersIdx, &dataFiles.aliasIdx}) {
    SCOPED_TRACE(index == &dataFiles.usersIdx ? "USERS.IDX" : "ALIAS.IDX");
    writeHost("MWORK/USERS.IDX", "");
    writeHost("MWORK/ALIAS.IDX", "");
    index->open(index == &dataFiles.usersIdx ? 0 : 1);
    std::mt19937 random(20261224);
    std::map<std::string, uint16_t> present;
    uint16_t nextNumber = 1;
    auto pick = [&](bool inIndex) {
      for (;;) {
        const std::string& name = pool[random() % pool.size()];
        // In a map count is 0 or 1, so it can be compared with the flag. The loop ends because the
        // choice of op below leaves names of the wanted kind to draw.
        if (present.count(name) == size_t(inIndex)) return name;
      }
    };
    for (int step = 0; step < 600; ++step) {
      // 0 adds, 1 renames, 2 removes. Below 4 names it only adds and above 36 it doesn't add, so
      // the index holds at most 37 of the 50 names, and a rename or removal has at least 4 to pick
      // from.
      unsigned op = present.size() < 4 ? 0 : present.size() > 36 ? 1 + random() % 2 : random() % 3;
      std::string done;
      if (op == 0) {
        std::string name = pick(false);
        ASSERT_GT(index->addIndexEntry(name.c_str(), nextNumber), 0);
        present[name] = nextNumber++;
        done = "add " + name;
      } else if (op == 1) {
        std::string from = pick(true), to = pick(false);
        ASSERT_GT(index->renameIndexEntry(from.c_str(), to.c_str()), 0);
        present[to] = present[from];
        present.erase(from);
        done = "rename " + from + " " + to;
      } else {
        std::string name = pick(true);
        ASSERT_GT(index->removeIndexEntry(name.c_str()), 0);
        present.erase(name);
        done = "remove " + name;
      }
      for (const std::string& name : pool) {
        auto it = present.find(name);
        int32_t slot = index->findIndexSlot(name.c_str());
        if (it == present.end()) {
          ASSERT_EQ(slot, 0) << "step " << step << " (" << done << "): " << name << " still found";
        } else {
          ASSERT_GT(slot, 0) << "step " << step << " (" << done << "): " << name << " lost";
          ASSERT_EQ(int32_t(index->data.indexUserNumber), it->second) << name;
        }
      }
    }
  }
}

// A disk that cannot take the new entry: nothing is added, and a rename puts
// the old name back where it can be found.
TEST_F(Removal, AnIndexWriteTheDiskRefusesChangesNoName) {
  const std::string old = manyNamesWithHome(10, 1)[0];
  std::string bytes(10 * kSlot, '\0');
  bytes.replace(9 * kSlot, kSlot, slotBytes(old, 7));
  writeHost("MWORK/USERS.IDX", bytes);
  dataFiles.usersIdx.open(0);
  {
    // The limit is the size of the file: its ten slots can be rewritten, but it can't grow to slot
    // 16707. The rename therefore fails at the new entry, and the old one has to be on slot 10
    // with number 7 afterwards.
    FileSizeLimit disk(bytes.size());
    EXPECT_EQ(dataFiles.usersIdx.addIndexEntry("AB", 12), kIndexFailed) << "slot 16707 lies past the room left";
    EXPECT_EQ(dataFiles.usersIdx.renameIndexEntry(old.c_str(), "AB"), kIndexFailed);
  }
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == bytes);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(old.c_str()), 10);
  EXPECT_EQ(int32_t(dataFiles.usersIdx.data.indexUserNumber), 7);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("AB"), 0);
}

TEST_F(Users, RenameOfMissingNameChangesNothing) {
  plantIndex({{3000, {namesWithHome(3000)[0], 8}}});
  std::string before = readHost("MWORK/USERS.IDX");
  EXPECT_EQ(dataFiles.usersIdx.renameIndexEntry("NOBODY", "SOMEBODY"), 0);
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == before);
}

TEST_F(Users, NamesThatCannotBeIndexedAreRefused) {
  const std::string name = namesWithHome(3000)[0];
  plantIndex({{3000, {name, 8}}});
  std::string before = readHost("MWORK/USERS.IDX");
  // The name field has 61 bytes with the terminating zero, so 61 letters don't fit and 60 do. A
  // rename to a bad name must be turned down with the old entry left in place, or the user would
  // drop out of the index.
  const std::string tooLong(61, 'Q');
  for (const std::string& bad : {std::string("\xFF"), std::string("JO\xFF"), tooLong, std::string()}) {
    EXPECT_EQ(dataFiles.usersIdx.findIndexSlot(bad.c_str()), 0);
    EXPECT_EQ(dataFiles.usersIdx.addIndexEntry(bad.c_str(), 1), 0);
    EXPECT_EQ(dataFiles.usersIdx.renameIndexEntry(name.c_str(), bad.c_str()), 0);
  }
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == before);
  const std::string longName(60, 'Q');
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry(longName.c_str(), 1), userNameHash(longName.c_str()) + 1);
}

TEST_F(Users, FullIndexEndsTheProbe) {
  std::string bytes;
  // With no free slot to stop at, a probe has to end after one round of the table, or it would run
  // forever.
  for (int32_t slot = 1; slot <= kIndexSlots; ++slot) bytes += slotBytes("TAKEN", uint32_t(slot));
  writeHost("MWORK/USERS.IDX", bytes);
  dataFiles.usersIdx.open(0);
  EXPECT_EQ(dataFiles.usersIdx.findIndexSlot("MISSING"), 0);
  EXPECT_EQ(dataFiles.usersIdx.addIndexEntry("MISSING", 1), 0);
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == bytes);
}

TEST_F(Users, FindUserNumberTriesNamesThenAliases) {
  const std::string alias = "Smitty";
  // The number 0x50003 has 5 in its upper half, which findUserNumber drops, so the result is 3.
  // SMITTY isn't in USERS.IDX and is found through ALIAS.IDX; -1 means that neither index has the
  // name.
  plantIndex({{userNameHash("JOHN SMITH") + 1, {"JOHN SMITH", 0x50003}}});
  plantIndex({{userNameHash(alias.c_str()) + 1, {alias, 4}}}, "ALIAS.IDX");
  EXPECT_EQ(findUserNumber("John Smith"), 3);  // low 16 bits
  EXPECT_EQ(findUserNumber("SMITTY"), 4);
  EXPECT_EQ(findUserNumber("Nobody"), -1);
}

// ---- message counts ----

class Counts : public Users {
 protected:
  void SetUp() override {
    // JOHN is user 1, MARY user 3; 3 users, 10 conferences.
    writeHost("MWORK/ALIAS.IDX", "");
    plantIndex({{userNameHash("JOHN") + 1, {"JOHN", 1}}, {userNameHash("MARY") + 1, {"MARY", 3}}});
    std::string users(3 * 1024, '\0');
    for (size_t i = 0; i < users.size(); ++i) users[i] = char(0xA5);
    writeHost("MWORK/USERS.DAT", users);
    // One 13-byte record for each user and conference: conference c of user u is record (u - 1) *
    // 10 + c. The count is in bytes 8 and 9, low byte first, and the flag bits checked here are in
    // byte 12.
    std::string spm(30 * 13, '\0');
    for (size_t r = 0; r < 30; ++r) spm[r * 13 + 12] = char(0xFF);  // every flag bit set
    writeHost("MWORK/USERS.SPM", spm);
    dataFiles.usersDat.open();
    dataFiles.usersSpm.open();
  }
  int16_t count(int32_t record) {
    std::string b = readHost("MWORK/USERS.SPM").substr(size_t(record - 1) * 13 + 8, 2);
    return int16_t(uint8_t(b[0]) | uint8_t(b[1]) << 8);
  }
  void setCount(int32_t record, int16_t value) {
    std::string spm = readHost("MWORK/USERS.SPM");
    spm[size_t(record - 1) * 13 + 8] = char(value & 0xFF);
    spm[size_t(record - 1) * 13 + 9] = char((value >> 8) & 0xFF);
    writeHost("MWORK/USERS.SPM", spm);
    dataFiles.usersSpm.open();
  }
};

TEST_F(Counts, ConferencesTenAndOpenedData) { EXPECT_EQ(dataFiles.confCount, 10); }

TEST_F(Counts, RecordMessageRaisesSenderAndAddressee) {
  recordMessage("john", "Mary", 4);
  std::string users = readHost("MWORK/USERS.DAT");
  const uint8_t* john = reinterpret_cast<const uint8_t*>(users.data());
  EXPECT_EQ(int32_t(john[448] | john[449] << 8 | john[450] << 16 | uint32_t(john[451]) << 24), int32_t(0xA5A5A5A6));
  EXPECT_EQ(john[458], 0xA5);         // flag bits 0-7 carried
  // The flags start at byte 458. With 10 conferences bits 0 to 9 are kept, so byte 459 becomes
  // 0xA5 & 0x03 = 1, and the rest of the 1024-byte record is cleared.
  EXPECT_EQ(john[459], 0xA5 & 0x03);  // bits 8, 9 carried, 10 on cleared
  for (int i = 460; i < 1024; ++i) ASSERT_EQ(john[i], 0) << i;
  EXPECT_EQ(users.substr(0, 448), std::string(448, char(0xA5)));
  EXPECT_EQ(users.substr(1024), std::string(2048, char(0xA5)));  // nobody else touched
  // User 3 in conference 4 with 10 conferences is record 24.
  EXPECT_EQ(uint8_t(readHost("MWORK/USERS.SPM")[23 * 13 + 12]), 0x03);
  for (int32_t r = 1; r <= 30; ++r) EXPECT_EQ(count(r), r == 24 ? 1 : 0) << r;
}

TEST_F(Counts, RecordMessageSkipsUnknownNames) {
  std::string before = readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM");
  recordMessage("NOBODY", "NOONE", 1);
  EXPECT_TRUE(readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM") == before);
}

TEST_F(Counts, AdjustStopsAtZeroAndWrapsUp) {
  // 3 - 5 would be -2, but the count stops at 0. Upward there is no stop: 32767 + 1 wraps to
  // -32768 in 16 bits.
  setCount(24, 3);
  adjustMessageCount("MARY", 4, -5);
  EXPECT_EQ(count(24), 0);
  setCount(24, 32767);
  adjustMessageCount("MARY", 4, 1);
  EXPECT_EQ(count(24), -32768);
  adjustMessageCount("NOBODY", 4, 1);
  EXPECT_EQ(count(24), -32768);
}

TEST_F(Counts, AdjustAllTouchesEachUserOnce) {
  // Conference 2 lies on records 2, 12 and 22, ten apart. Each count stops at zero by itself, so 1
  // - 2 gives 0 while the others drop by 2, and record 3, of the next conference, stays as it was.
  setCount(2, 5);   // user 1, conference 2
  setCount(12, 1);  // user 2
  setCount(22, 7);  // user 3
  adjustAllMessageCounts(2, -2);
  EXPECT_EQ(count(2), 3);
  EXPECT_EQ(count(12), 0);
  EXPECT_EQ(count(22), 5);
  EXPECT_EQ(count(3), 0);
}

TEST_F(Counts, ACountTheDiskRefusesIsReported) {
  std::string before = readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM");
  {
    // With a limit of 0 even a write inside the existing bytes is refused, so each call has to
    // report failure and leave both files as they were.
    FileSizeLimit disk(0);
    EXPECT_FALSE(recordMessage("JOHN", "MARY", 4));
    EXPECT_FALSE(adjustMessageCount("MARY", 4, 1));
    EXPECT_FALSE(adjustAllMessageCounts(4, 1));
  }
  EXPECT_TRUE(readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM") == before);
  EXPECT_TRUE(recordMessage("JOHN", "MARY", 4));
  EXPECT_TRUE(recordMessage("NOBODY", "NOONE", 4)) << "nothing to count is no failure";
  EXPECT_TRUE(adjustMessageCount("MARY", 4, -1));
  EXPECT_TRUE(adjustAllMessageCounts(4, 1));
}

TEST_F(Counts, UserRecordBeyondTheFileIsSkipped) {
  // The index gives user 9, but USERS.DAT has 3 records, and conference 1 of user 9 would be
  // record 81 where USERS.SPM has 30. Writing there would grow the files, so sender and addressee
  // are both skipped.
  plantIndex({{userNameHash("GHOST") + 1, {"GHOST", 9}}});
  std::string before = readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM");
  recordMessage("GHOST", "GHOST", 1);
  EXPECT_TRUE(readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM") == before);
}

}  // namespace
}  // namespace bbsdata_test
