// Office hours: REZADI.HRS, the times it posts and whether the sysop is in.
#pragma once

#include <cstdint>

#include "pc/dosfile.h"

extern char openTime[81];
extern char closeTime[81];
extern int16_t openHour, openMinute, closeHour, closeMinute;
extern int16_t currentHour, currentMinute;
extern int16_t outOfHours;
extern char hoursErrorWord[81];

// Sets available from the posted hours and the current time.
void decideAvailable();
// The first two words of the hours file; 1 when both are five characters.
int16_t readHoursFile(DOSFILE* file);

void showNoOfficeHours();
[[noreturn]] void showHoursFormatError();
[[noreturn]] void showHoursError(const char* word);

void spin(int16_t column, int16_t row);
// times x (tone hz for ms, then silence for ms)
void beepTimes(int16_t times, unsigned hz, unsigned ms);
