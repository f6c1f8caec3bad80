// Who may page, decided from the loaded list alone.
#include <gtest/gtest.h>

#include <cstring>

#include "app/authorized_users.h"

namespace {

// Two names read from the file, then the fillers the load leaves.
AuthorizedUsers listOf(const char* first, const char* second) {
  AuthorizedUsers users;
  // Every slot gets the dots, so the case whose user name is that same row of dots shows that a
  // filler never admits anyone.
  for (auto& slot : users.userList) std::strcpy(slot, "..............");
  std::strcpy(users.userList[0], first);
  std::strcpy(users.userList[1], second);
  // The empty second name counts as read, yet an empty user name must still be refused.
  users.namesRead = users.userCount = 2;
  return users;
}

TEST(NotAuthorizedFor, TheFullNameInAnyCaseOrThePageBell) {
  AuthorizedUsers users = listOf("Joe Caller", "");
  struct Case {
    const char* userName;
    int16_t pageBellOn;
    bool mayPage;
  } cases[] = {
      {"Joe Caller", 0, true},  {"JOE CALLER", 0, true},  {"joe caller", 0, true},
      {"Joe", 0, false},        {"Joe  Caller", 0, false}, {"Joe Q Caller", 0, false},
      {"", 0, false},           {"..............", 0, false}, {"Ann Other", 1, true},
      {"", 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(notAuthorizedFor(users, c.userName, c.pageBellOn) == 0, c.mayPage)
        << c.userName << " bell " << c.pageBellOn;
}

TEST(NotAuthorizedFor, OnlyLetterCaseFolds) {
  // The byte pairs E9/C9 and 7F/5F differ only in bit 0x20, as letter cases do, so folding by that
  // bit alone would wrongly match them.
  AuthorizedUsers users = listOf("Ren\xE9", "Joe_Caller");
  EXPECT_NE(notAuthorizedFor(users, "REN\xC9", 0), 0);
  // The literal is split because C is a hex digit and would otherwise join the \x7F escape.
  EXPECT_NE(notAuthorizedFor(users, "Joe\x7F" "Caller", 0), 0);
  EXPECT_EQ(notAuthorizedFor(users, "JOE_CALLER", 0), 0);
}

}  // namespace
