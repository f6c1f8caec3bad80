// Message counts changed by several processes at once: each change is one
// locked read-modify-write, so none is lost.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/unit/bbsdata_processes.h"

namespace {

constexpr int kProcesses = 4;
constexpr int kChangesEach = 500;

bool openCounts() {
  return bbsdata_processes::shareDetected() && dataFiles.usersIdx.open(0) != 0 && dataFiles.usersSpm.open() != 0;
}

TEST(CountProcesses, NoChangeIsLost) {
  std::filesystem::path mwork = bbsdata_processes::bootOnRealClock() / "MWORK";
  // MARY is user 2 of 2; one conference, so her USERS.SPM record is 2.
  std::string index(size_t(kIndexSlots) * sizeof(USERSINDEX), '\0');
  size_t slot = size_t(userNameHash("MARY"));
  index.replace(slot * sizeof(USERSINDEX), 4, "MARY");
  index[slot * sizeof(USERSINDEX) + 61] = 2;
  std::ofstream(mwork / "USERS.IDX", std::ios::binary) << index;
  std::ofstream(mwork / "USERS.SPM", std::ios::binary) << std::string(2 * sizeof(USERSSUPMESSAGES), '\0');
  dataFiles.confCount = 1;

  bbsdata_processes::Children children;
  for (int i = 0; i < kProcesses; ++i)
    ASSERT_TRUE(children.start([] {
      if (!openCounts()) return 2;
      for (int k = 0; k < kChangesEach; ++k) adjustMessageCount("Mary", 1, 1);
      return 0;
    }));
  EXPECT_TRUE(children.waitAll());
  ASSERT_TRUE(openCounts());
  ASSERT_NE(dataFiles.usersSpm.read(2), 0);
  EXPECT_EQ(int(dataFiles.usersSpm.data.messageCount), kProcesses * kChangesEach);
}

}  // namespace
