// The node page-bell check: doorMain runs its steps in this order, before
// the title screen.
#pragma once

#include <cstdint>

#include "pc/dosfile.h"

struct PageBellCheck {
  int16_t pageBellOn = 0;
  char savedDir[81] = "";  // where the door started; the check comes back here
  DOSFILE* configAgain = nullptr;  // left open until the program ends
  bool nodeRead = false;
};
extern PageBellCheck bellCheck;

void readDataPaths();
void saveCurrentDir();
void enterMainDir();
void checkPageBell();
void restoreDir();

uint16_t nodeIdShown();  // the node record's nodeId once the check has run, else 0
