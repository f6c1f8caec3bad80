// Readers of the eight BBS drop files; each fills the session record.
#pragma once

#include <cstdint>

void readDoorSys();    // GAP, and every type that writes DOOR.SYS
void readDorinfo();    // RBBS
void readCallinfo();   // WC
void readSfdoors();    // SF
void readPcboard();    // PCB
void readChainTxt();   // WWIV
void readTribbsSys();  // TRIBBS
void readDoor32Sys();  // DOOR32

int16_t fileExists(const char* path);
char* trimField(char* text);
