// REZADI.HRS from arbitrary bytes: the office-hours check either decides, or
// ends the door through one of its error screens.
#include <cstring>

#include "app/app.h"
#include "app/office_hours.h"
#include "tests/fuzz/app_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app_fuzz::writeDoorFile("REZADI.HRS", data, size);
  // Two keys are queued for the waits, and run aborts unless a frame shows one of these texts.
  bool ended = app_fuzz::run(checkOfficeHours, 2, {"The Sysop Is ", "You have not entered the time properly",
                                                "There is an "});
  const PostedHours& posted = officeHours.posted;
  // The bound of 81 keeps strnlen from running on through an unterminated text; 80 characters
  // still pass.
  for (const char* time : {posted.openTime, posted.closeTime})
    if (strnlen(time, 81) > 80) std::abort();
  // Only a check that returned must leave two five-character times, with hours 1 to 23, so hour 0
  // aborts. outOfHours must mirror available: 1 demands 0.
  if (!ended && (std::strlen(posted.openTime) != 5 || std::strlen(posted.closeTime) != 5 || posted.openHour < 1 ||
                 posted.openHour > 23 || posted.closeHour < 1 || posted.closeHour > 23 || posted.openMinute < 0 ||
                 posted.openMinute > 59 || posted.closeMinute < 0 || posted.closeMinute > 59 ||
                 (officeHours.available != 0 && officeHours.available != 1) ||
                 officeHours.outOfHours != 1 - officeHours.available))
    std::abort();
  return 0;
}
