// REZADI.HRS from arbitrary bytes: the office-hours check either decides, or
// ends the door through one of its error screens.
#include <cstring>

#include "app/app.h"
#include "app/office_hours.h"
#include "tests/fuzz/app_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app_fuzz::writeDoorFile("REZADI.HRS", data, size);
  bool ended = app_fuzz::run(checkOfficeHours, 2, {"The Sysop Is ", "You have not entered the time properly",
                                                "There is an "});
  for (const char* time : {openTime, closeTime})
    if (strnlen(time, 81) > 80) std::abort();
  if (!ended && (std::strlen(openTime) != 5 || std::strlen(closeTime) != 5 || openHour < 1 || openHour > 23 ||
                 closeHour < 1 || closeHour > 23 || openMinute < 0 || openMinute > 59 || closeMinute < 0 ||
                 closeMinute > 59 || (available != 0 && available != 1) || outOfHours != 1 - available))
    std::abort();
  return 0;
}
