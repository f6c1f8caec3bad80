// REZADI.HRS read into its times and numbers, and the availability rule on
// its own, without the check's screens.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/office_hours.h"
#include "pc/dosfile.h"
#include "tests/support/sim.h"

namespace {

// Sets only the four numbers, which are what the availability cases vary; the time strings are
// left alone.
PostedHours hours(int16_t openHour, int16_t openMinute, int16_t closeHour, int16_t closeMinute) {
  PostedHours posted;
  posted.openHour = openHour;
  posted.openMinute = openMinute;
  posted.closeHour = closeHour;
  posted.closeMinute = closeMinute;
  return posted;
}

// Both ends are excluded: 7:00-13:00 admits 7:01 to 12:59. With 22:00-2:00 no minute is both after
// opening and before closing, so 23:00 and 1:00 are refused alike. The 9:10-9:50 cases make the
// minutes decide at both ends within one hour.
TEST(SysopAvailable, StrictlyInsideTheHoursAndNeverAcrossMidnight) {
  struct Case {
    PostedHours posted;
    int16_t hour, minute;
    bool available;
  } cases[] = {
      {hours(7, 0, 13, 0), 7, 0, false},   {hours(7, 0, 13, 0), 7, 1, true},
      {hours(7, 0, 13, 0), 12, 59, true},  {hours(7, 0, 13, 0), 13, 0, false},
      {hours(7, 0, 13, 0), 6, 59, false},  {hours(7, 0, 13, 0), 14, 0, false},
      {hours(22, 0, 2, 0), 23, 0, false},  {hours(22, 0, 2, 0), 1, 0, false},
      {hours(22, 0, 2, 0), 22, 30, false}, {hours(9, 10, 9, 50), 9, 10, false},
      {hours(9, 10, 9, 50), 9, 11, true},  {hours(9, 10, 9, 50), 9, 49, true},
      {hours(9, 10, 9, 50), 9, 50, false}, {hours(9, 10, 9, 50), 10, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sysopAvailable(c.posted, c.hour, c.minute), c.available)
        << c.posted.openHour << ":" << c.posted.openMinute << "-" << c.posted.closeHour << ":"
        << c.posted.closeMinute << " at " << c.hour << ":" << c.minute;
}

class ReadPostedHours : public ::testing::Test {
 protected:
  // One machine serves the whole suite; each read() replaces the file on its C: drive.
  static void SetUpTestSuite() { machine = sim::bootMachine(); }

  static HoursFault read(const std::string& contents, PostedHours& posted) {
    // Written on the host side and closed at the end of the statement, so the DOS open below sees
    // the full contents.
    std::ofstream(machine.cDrive + "/REZADI.HRS", std::ios::binary) << contents;
    DOSFILE* file = dosFopen("C:\\REZADI.HRS", "r");
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a fault.
    EXPECT_NE(file, nullptr);
    HoursFault fault = readPostedHours(file, posted);
    dosFclose(file);
    return fault;
  }

  static sim::Machine machine;
};
sim::Machine ReadPostedHours::machine;

// Format is judged before hours and hours before minutes: "24:60 13:00" breaks two rules and
// reports hours. "07x30" passes, so the separator is not checked, while hours 0 and 24 are both
// refused. The case with an embedded zero byte gives its length, 11, because the string would
// otherwise end at that byte.
TEST_F(ReadPostedHours, TheFirstFaultInTheOrderTheCheckReportsThem) {
  struct Case {
    std::string contents;
    HoursFault fault;
  } cases[] = {
      {"07:00\r\n13:00\r\n", HoursFault::none},   {"07:00 13:00", HoursFault::none},
      {"07x30\r\n13:00\r\n", HoursFault::none},   {"7:00\r\n13:00\r\n", HoursFault::format},
      {"", HoursFault::format},                   {"07:00\r\n", HoursFault::format},
      {"07:000 13:00", HoursFault::format},       {std::string("07:0\0 13:00", 11), HoursFault::format},
      {"00:30 13:00", HoursFault::hours},         {"07:00 24:00", HoursFault::hours},
      {"24:60 13:00", HoursFault::hours},         {"07:60 13:00", HoursFault::minutes},
      {"07:00 13:65", HoursFault::minutes},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so nothing from an earlier parse can carry over.
    PostedHours posted;
    EXPECT_EQ(read(c.contents, posted), c.fault) << c.contents;
  }
}

TEST_F(ReadPostedHours, KeepsTheTimesAsWrittenAndTheirNumbers) {
  PostedHours posted;
  // Leading blanks and the empty line are skipped, and words after the second time are ignored.
  // The checks below mean nothing if this fails, hence the ASSERT.
  ASSERT_EQ(read("  07x30\r\n\r\n 13:05  trailing words\r\n", posted), HoursFault::none);
  EXPECT_STREQ(posted.openTime, "07x30");
  EXPECT_STREQ(posted.closeTime, "13:05");
  EXPECT_EQ(posted.openHour, 7);
  EXPECT_EQ(posted.openMinute, 30);
  EXPECT_EQ(posted.closeHour, 13);
  EXPECT_EQ(posted.closeMinute, 5);
}

}  // namespace
