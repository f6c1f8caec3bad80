// Office hours: REZADI.HRS, the times it posts and whether the sysop is in.
#pragma once

#include <cstdint>

#include "pc/dosfile.h"

// The two times of REZADI.HRS as written (shown to the caller) and the
// numbers in them.
struct PostedHours {
  char openTime[81] = "";
  char closeTime[81] = "";
  int16_t openHour = 0, openMinute = 0, closeHour = 0, closeMinute = 0;
};

// What is wrong with an hours file, the first fault in the order the check
// reports them: a time not of five characters, then an hour outside 1-23,
// then a minute outside 0-59.
enum class HoursFault { none, format, hours, minutes };

// The first two words of the file and the numbers in them.
HoursFault readPostedHours(DOSFILE* file, PostedHours& posted);

// Whether the sysop is in at hour:minute: strictly after the opening minute
// and strictly before the closing minute, never across midnight.
bool sysopAvailable(const PostedHours& posted, int16_t hour, int16_t minute);

// The check's findings, kept for the main menu. The time is taken once.
struct OfficeHours {
  PostedHours posted;
  int16_t currentHour = 0, currentMinute = 0;
  int16_t available = 0;
  int16_t outOfHours = 0;  // 1 once the caller has been told there are none now
  char hoursErrorWord[81] = "";
};
extern OfficeHours officeHours;

// The page-bell report and the office-hours check after the title screen.
void checkOfficeHours();
void showNoOfficeHours();
[[noreturn]] void showHoursFormatError();
[[noreturn]] void showHoursError(const char* word);
void spin(int16_t column, int16_t row);
