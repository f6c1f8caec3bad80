// REZADI.DAT, the callers who may page; the main menu and its screens.
#pragma once

#include <cstdint>

constexpr int16_t kUserSlots = 41;

struct AuthorizedUsers {
  char userList[kUserSlots][81] = {};
  int16_t userCount = 0;
  // Slots 0 .. namesRead-1 hold lines of the file; the rest are fillers and markers.
  int16_t namesRead = 0;
  int16_t notAuthorized = 1;  // 0 when the caller may page
};
extern AuthorizedUsers authorizedUsers;

// Ends the door on its screen when REZADI.DAT is missing.
void loadAuthorizedUsers();
// 0 when the caller of that full name (any letter case) stands on a line of
// the list, or the node's page bell is on; otherwise not 0.
int16_t notAuthorizedFor(const AuthorizedUsers& users, const char* userName, int16_t pageBellOn);
// Sets notAuthorized for the session's caller.
void checkAuthorized();

[[noreturn]] void mainMenu();
void showUserList();
void pageSysop();
void showNotAuthorized();
void showInvalidSelection();
