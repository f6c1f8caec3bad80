// The paging door's own values and steps, shared by its screens.
#pragma once

#include <cstdint>

extern const char* configPath;  // the command line's configuration path
extern char pressKeyPrompt[81];
extern char versionText[81];

// Title, frame and closing.
void drawFrame();
void showTitle();
[[noreturn]] void showClosing();

// Node page bell.
extern int16_t pageBellOn;
uint16_t nodeIdShown();  // the node record's nodeId once the check has run, else 0
void readDataPaths();
void saveCurrentDir();
void enterMainDir();
void checkPageBell();
void restoreDir();

// Office hours.
extern int16_t available;
void checkOfficeHours();

// Authorized users, main menu and paging.
extern int16_t notAuthorized;
void loadAuthorizedUsers();
void checkAuthorized();
[[noreturn]] void mainMenu();
