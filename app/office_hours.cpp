// REZADI.HRS, two words: the opening and the closing time as HH:MM; and the
// rule that says whether the sysop is in.
#include "app/office_hours.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

OfficeHours officeHours;

namespace {

// Next run of non-blank characters, at most 80 kept; its full length, 0 at
// the end of the file.
size_t readWord(DOSFILE* file, char (&word)[81]) {
  int c;
  do c = dosFgetc(file);
  while (c != EOF && std::isspace(c));
  size_t length = 0;
  for (; c != EOF && !std::isspace(c); c = dosFgetc(file), ++length)
    if (length < sizeof word - 1) word[length] = char(c);
  word[length < sizeof word ? length : sizeof word - 1] = '\0';
  return length;
}

// The number in two characters of a posted time, as atoi reads it.
int16_t timeField(const char (&time)[81], int first) {
  char pair[3] = {time[first], time[first + 1], '\0'};
  return int16_t(std::atoi(pair));
}

bool validHour(int16_t hour) { return hour >= 1 && hour <= 23; }
bool validMinute(int16_t minute) { return minute >= 0 && minute <= 59; }

}  // namespace

HoursFault readPostedHours(DOSFILE* file, PostedHours& posted) {
  size_t openLength = readWord(file, posted.openTime);
  size_t closeLength = readWord(file, posted.closeTime);
  // A NUL byte inside a word would cut the time shown and parsed short.
  if (openLength != 5 || closeLength != 5 || std::strlen(posted.openTime) != 5 || std::strlen(posted.closeTime) != 5)
    return HoursFault::format;
  posted.openHour = timeField(posted.openTime, 0);
  posted.closeHour = timeField(posted.closeTime, 0);
  if (!validHour(posted.openHour) || !validHour(posted.closeHour)) return HoursFault::hours;
  posted.openMinute = timeField(posted.openTime, 3);
  posted.closeMinute = timeField(posted.closeTime, 3);
  if (!validMinute(posted.openMinute) || !validMinute(posted.closeMinute)) return HoursFault::minutes;
  return HoursFault::none;
}

bool sysopAvailable(const PostedHours& posted, int16_t hour, int16_t minute) {
  if (hour < posted.openHour || hour > posted.closeHour) return false;
  if (hour == posted.openHour && posted.openMinute >= minute) return false;
  if (hour == posted.closeHour && posted.closeMinute <= minute) return false;
  return true;
}
