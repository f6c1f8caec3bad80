// Whether the sysop is in: strictly after the opening minute and strictly
// before the closing minute, never across midnight.
#include "app/app.h"
#include "app/office_hours.h"

void decideAvailable() {
  available = 0;
  if (openHour <= currentHour && currentHour <= closeHour) {
    available = 1;
    if (currentHour == openHour && openMinute >= currentMinute) available = 0;
    if (currentHour == closeHour && closeMinute <= currentMinute) available = 0;
  }
}
