// The name indexes and the message counts of the user files.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bbsdata/users.h"
#include "tests/unit/bbsdata_fixture.h"

namespace bbsdata_test {
namespace {

constexpr size_t kSlot = sizeof(USERSINDEX);

// Four-letter names by home slot, to build collisions and neighbours.
const std::vector<std::string>& namesWithHome(int32_t home) {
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

class Users : public BbsDataTest {
 protected:
  // A full-size empty index with the given entries planted.
  void plantIndex(const std::map<int32_t, std::pair<std::string, uint32_t>>& entries, const char* file = "USERS.IDX") {
    std::string bytes(size_t(kIndexSlots) * kSlot, '\0');
    for (auto& [slot, entry] : entries) bytes.replace(size_t(slot - 1) * kSlot, kSlot, slotBytes(entry.first, entry.second));
    writeHost(std::string("MWORK/") + file, bytes);
    usersIdx.open(0);
    aliasIdx.open(1);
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
  EXPECT_EQ(usersIdx.findIndexSlot("jOE"), userNameHash("JOE") + 1);
  EXPECT_EQ(int32_t(usersIdx.data.indexUserNumber), 7);
  EXPECT_EQ(usersIdx.findIndexSlot("Joe2"), 0);
  EXPECT_EQ(usersIdx.findIndexSlot("Jo"), 0);
}

TEST_F(Users, LookupStopsAtFreeSlot) {
  const auto& names = namesWithHome(500);
  // The second name lies two slots past its home, beyond a free slot.
  plantIndex({{500, {names[0], 1}}, {502, {names[1], 2}}});
  EXPECT_EQ(usersIdx.findIndexSlot(names[0].c_str()), 500);
  EXPECT_EQ(usersIdx.findIndexSlot(names[1].c_str()), 0);
}

TEST_F(Users, AddProbesPastCollisionsAndWraps) {
  plantIndex({});
  const auto& last = namesWithHome(kIndexSlots);
  EXPECT_EQ(usersIdx.addIndexEntry(last[0].c_str(), 3), kIndexSlots);
  EXPECT_EQ(usersIdx.addIndexEntry(last[1].c_str(), 4), 1);
  EXPECT_EQ(usersIdx.findIndexSlot(last[1].c_str()), 1);
  EXPECT_EQ(slotName(1), last[1]);
  EXPECT_EQ(slotNumber(1), 4u);
  // Adding a name twice makes two entries.
  EXPECT_EQ(usersIdx.addIndexEntry(last[0].c_str(), 9), 2);
  EXPECT_EQ(usersIdx.findIndexSlot(last[0].c_str()), kIndexSlots);
  EXPECT_EQ(int32_t(usersIdx.data.indexUserNumber), 3);
}

TEST_F(Users, AddToEmptyFileGrowsIt) {
  writeHost("MWORK/USERS.IDX", "");
  usersIdx.open(0);
  EXPECT_EQ(usersIdx.findIndexSlot("AB"), 0);
  EXPECT_EQ(usersIdx.addIndexEntry("AB", 12), 16707);
  EXPECT_EQ(readHost("MWORK/USERS.IDX").size(), 16707 * kSlot);
  EXPECT_EQ(usersIdx.findIndexSlot("ab"), 16707);
  EXPECT_EQ(slotNumber(16707), 12u);
}

TEST_F(Users, RenameMovesBackOnlyEntriesOfTheFreedHome) {
  const auto& home = namesWithHome(1000);
  const std::string other = namesWithHome(1003)[0];
  const std::string renamed = namesWithHome(2000)[0];
  plantIndex({{1000, {home[0], 1}}, {1001, {home[1], 2}}, {1002, {home[2], 3}}, {1003, {other, 4}}});
  EXPECT_EQ(usersIdx.renameIndexEntry(home[0].c_str(), renamed.c_str()), 2000);
  EXPECT_EQ(slotName(1000), home[1]);
  EXPECT_EQ(slotName(1001), home[2]);
  EXPECT_EQ(slotName(1002), "");
  EXPECT_EQ(slotName(1003), other);
  EXPECT_EQ(slotNumber(2000), 1u);
  for (auto& n : {home[1], home[2], other, renamed}) EXPECT_NE(usersIdx.findIndexSlot(n.c_str()), 0) << n;
  EXPECT_EQ(usersIdx.findIndexSlot(home[0].c_str()), 0);
}

TEST_F(Users, RenameNeighbourOfAnotherHomeStays) {
  const std::string first = namesWithHome(3000)[0];
  const std::string neighbour = namesWithHome(3001)[0];
  const std::string renamed = namesWithHome(4000)[0];
  plantIndex({{3000, {first, 8}}, {3001, {neighbour, 9}}});
  EXPECT_EQ(usersIdx.renameIndexEntry(first.c_str(), renamed.c_str()), 4000);
  EXPECT_EQ(slotName(3000), "");
  EXPECT_EQ(slotName(3001), neighbour);
  EXPECT_EQ(slotNumber(4000), 8u);
}

TEST_F(Users, RenameOfMissingNameChangesNothing) {
  plantIndex({{3000, {namesWithHome(3000)[0], 8}}});
  std::string before = readHost("MWORK/USERS.IDX");
  EXPECT_EQ(usersIdx.renameIndexEntry("NOBODY", "SOMEBODY"), 0);
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == before);
}

TEST_F(Users, NamesThatCannotBeIndexedAreRefused) {
  const std::string name = namesWithHome(3000)[0];
  plantIndex({{3000, {name, 8}}});
  std::string before = readHost("MWORK/USERS.IDX");
  const std::string tooLong(61, 'Q');
  for (const std::string& bad : {std::string("\xFF"), std::string("JO\xFF"), tooLong}) {
    EXPECT_EQ(usersIdx.findIndexSlot(bad.c_str()), 0);
    EXPECT_EQ(usersIdx.addIndexEntry(bad.c_str(), 1), 0);
    EXPECT_EQ(usersIdx.renameIndexEntry(name.c_str(), bad.c_str()), 0);
  }
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == before);
  EXPECT_EQ(usersIdx.addIndexEntry(std::string(60, 'Q').c_str(), 1), userNameHash(std::string(60, 'Q').c_str()) + 1);
}

TEST_F(Users, FullIndexEndsTheProbe) {
  std::string bytes;
  for (int32_t slot = 1; slot <= kIndexSlots; ++slot) bytes += slotBytes("TAKEN", uint32_t(slot));
  writeHost("MWORK/USERS.IDX", bytes);
  usersIdx.open(0);
  EXPECT_EQ(usersIdx.findIndexSlot("MISSING"), 0);
  EXPECT_EQ(usersIdx.addIndexEntry("MISSING", 1), 0);
  EXPECT_TRUE(readHost("MWORK/USERS.IDX") == bytes);
}

TEST_F(Users, FindUserNumberTriesNamesThenAliases) {
  const std::string alias = "Smitty";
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
    std::string spm(30 * 13, '\0');
    for (size_t r = 0; r < 30; ++r) spm[r * 13 + 12] = char(0xFF);  // every flag bit set
    writeHost("MWORK/USERS.SPM", spm);
    usersDat.open();
    usersSpm.open();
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
    usersSpm.open();
  }
};

TEST_F(Counts, ConferencesTenAndOpenedData) { EXPECT_EQ(confCount, 10); }

TEST_F(Counts, RecordMessageRaisesSenderAndAddressee) {
  recordMessage("john", "Mary", 4);
  std::string users = readHost("MWORK/USERS.DAT");
  const uint8_t* john = reinterpret_cast<const uint8_t*>(users.data());
  EXPECT_EQ(int32_t(john[448] | john[449] << 8 | john[450] << 16 | uint32_t(john[451]) << 24), int32_t(0xA5A5A5A6));
  EXPECT_EQ(john[458], 0xA5);         // flag bits 0-7 carried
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
  setCount(2, 5);   // user 1, conference 2
  setCount(12, 1);  // user 2
  setCount(22, 7);  // user 3
  adjustAllMessageCounts(2, -2);
  EXPECT_EQ(count(2), 3);
  EXPECT_EQ(count(12), 0);
  EXPECT_EQ(count(22), 5);
  EXPECT_EQ(count(3), 0);
}

TEST_F(Counts, UserRecordBeyondTheFileIsSkipped) {
  plantIndex({{userNameHash("GHOST") + 1, {"GHOST", 9}}});
  std::string before = readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM");
  recordMessage("GHOST", "GHOST", 1);
  EXPECT_TRUE(readHost("MWORK/USERS.DAT") + readHost("MWORK/USERS.SPM") == before);
}

}  // namespace
}  // namespace bbsdata_test
