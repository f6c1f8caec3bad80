// The one record of the running door session.
#pragma once

#include <cstdint>
#include <memory>

#include "screen/emulator.h"

struct SESSIONDATA {
  char userName[81] = {};
  char firstName[81] = {};
  char doorName[81] = {};
  char location[81] = {};
  char phone[81] = {};
  char bbsName[81] = {};
  char sysopName[81] = {};
  char alias[81] = {};
  int16_t ansi = 1;
  int16_t securityLevel = 0;
  int16_t timeLimit = 60;
  int16_t nodeNumber = 1;
  int16_t errorCorrecting = 0;
  int32_t baudRate = 0;
  int32_t lockedBaud = 0;
  int16_t irq = 0;
  int16_t useFossil = 0;
  int16_t displayMode = 0;  // 0 ANSI, 1 RIP, 2 FULLRIP
  char dropPath[81] = {};
  int16_t comPort = 0;
  uint16_t startHour = 0, startMinute = 0, startSecond = 0;
  std::unique_ptr<EMULATORCLASS> emulator;
};

enum : int16_t { kDisplayAnsi = 0, kDisplayRip = 1, kDisplayFullrip = 2 };

extern SESSIONDATA session;

// A caller on the line; speed 0 is the local logon.
inline bool remoteCaller() { return session.baudRate != 0; }

// Copies text into a fixed 81-byte field, cut at 80 characters.
void setField(char (&field)[81], const char* text);

void startDoor(int argc, char** argv);
void shutdownDoor();
