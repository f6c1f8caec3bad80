// REZADI.DAT, the callers who may page, and the screens of the main menu.
#pragma once

#include <cstdint>

constexpr int16_t userSlots = 41;
extern char userList[userSlots][81];
extern int16_t userCount;
// Slots 0 .. namesRead-1 hold lines of the file; the rest are fillers and markers.
extern int16_t namesRead;

void showUserList();
void pageSysop();
void showNotAuthorized();
void showInvalidSelection();
