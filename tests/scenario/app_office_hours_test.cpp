// The page-bell report and office-hours check: the availability rule on the
// virtual clock, REZADI.HRS as written, and the screens of each outcome.
#include <gtest/gtest.h>

#include "tests/scenario/app_paging.h"

namespace {

using paging::Text;
using paging::Visit;
using scenario::Result;

// Each test describes one visit in a Visit, lets paging::door turn it into a file tree, clock and
// timed keys, and hands that to scenario::run. The result holds the frames and tones of the whole
// run. A test first rules out a harness failure, then picks a frame by a phrase on it and compares
// cells or the full screen. Visits differ in clock time and in the text of the hours file, which
// decide between the normal check, the no-hours screen and the error screens. Visit fields have to
// be set before paging::door is called, since it builds the door from their values.
const std::string kLine = std::string(6, '\xC4') + "\x1A";

// Fourteen cells fit "Not Available " exactly. The shorter "Available " leaves room for the first
// four of the text after it, which is why callers expect "Available For ". A missing screen gives
// a readable string, so the comparison fails with a message instead of dereferencing null.
std::string sysopIs(const Result& r) {
  const scenario::Frame* f = r.frameWith("The Sysop Is ");
  return f ? paging::cells(*f, 19, 36, 14) : "(no hours screen)";
}

// One row of the table: the hours file as written, the clock at the visit, and whether the sysop
// counts as available then. The rows are filled by position, so the order of the fields matters.
struct Moment {
  const char* hours;
  int hour, minute;
  bool available;
};

class Availability : public ::testing::TestWithParam<Moment> {};

// Both ends are exclusive: with 07:00 to 13:00, 7:00 and 13:00 are refused while 7:01 and 12:59
// pass.
TEST_P(Availability, StrictlyInsideTheHoursOfOneDay) {
  const Moment& m = GetParam();
  Visit v;
  v.hours = m.hours;
  v.hour = m.hour;
  v.minute = m.minute;
  v.keys = "333";  // hours screen, the no-hours screen if any, quit
  Result r = scenario::run(paging::door(v));
  // Checked before anything else, because the frames of a run the harness could not finish prove
  // nothing.
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(sysopIs(r), m.available ? "Available For " : "Not Available ");
  // The no-hours screen has to appear exactly when the sysop is not available, so its absence is
  // checked in the other rows too.
  EXPECT_EQ(r.frameWith("does not have ") != nullptr, !m.available);
}

// The 09:10 to 09:50 rows open and close within the same hour, so the minutes alone decide them.
// Hours that pass midnight never match: no time of one day is both after 22:00 and before 02:00,
// so 23:00, 1:00 and 22:30 are all refused.
INSTANTIATE_TEST_SUITE_P(Table, Availability,
                         ::testing::Values(Moment{"07:00\r\n13:00\r\n", 6, 59, false},
                                           Moment{"07:00\r\n13:00\r\n", 7, 0, false},
                                           Moment{"07:00\r\n13:00\r\n", 7, 1, true},
                                           Moment{"07:00\r\n13:00\r\n", 12, 59, true},
                                           Moment{"07:00\r\n13:00\r\n", 13, 0, false},
                                           Moment{"07:00\r\n13:00\r\n", 14, 0, false},
                                           Moment{"09:10\r\n09:50\r\n", 9, 10, false},
                                           Moment{"09:10\r\n09:50\r\n", 9, 11, true},
                                           Moment{"09:10\r\n09:50\r\n", 9, 49, true},
                                           Moment{"09:10\r\n09:50\r\n", 9, 50, false},
                                           Moment{"22:00\r\n02:00\r\n", 23, 0, false},
                                           Moment{"22:00\r\n02:00\r\n", 1, 0, false},
                                           Moment{"22:00\r\n02:00\r\n", 22, 30, false},
                                           // Both words on one line read as on two.
                                           Moment{"07:00 13:00\r\n", 12, 0, true},
                                           // The separator is not examined.
                                           Moment{"07x30\r\n13:00\r\n", 7, 30, false},
                                           Moment{"07x30\r\n13:00\r\n", 7, 31, true}));

// Expected cells of the finished check. Node 7, the bell off and the hours 07:00 to 13:00 are
// fixed here, so a caller has to set nodeId to 7 and leave the bell and the hours file at their
// defaults.
std::vector<Text> hoursScreen(const std::string& now, const std::string& date, bool available) {
  std::vector<Text> t = paging::frame();
  // A Text gives column before row, the reverse of paging::cells. Columns follow from the lengths
  // of the pieces: "Office Opens" with its arrow and blank is 19 cells, so 8 + 19 = 27 for the
  // hour. "For Chat ! " starts at 36 + 10 = 46 after "Available " and at 36 + 14 = 50 after "Not
  // Available ".
  std::vector<Text> more = {
      {15, 5, "Stand by while I check the Page Bell Status ( )", 0x0F},
      {60, 5, "!", 0x00},  // what the spinner leaves: black on black
      {23, 7, "The Page Bell on Node # ", 0x0B},
      {47, 7, "7 ", 0x0C},
      {49, 7, "is ", 0x0B},
      {52, 7, "Off", 0x0C},
      {55, 7, ".", 0x0B},
      {15, 10, "Stand by while I check the SYSOP office hours ( )", 0x0F},
      {62, 10, "!", 0x00},
      {8, 13, "Posted Sysop Office Hours:", 0x0E},
      {50, 13, "Current Time & Date:", 0x0E},
      {50, 15, "Time" + kLine, 0x0F},
      {61, 15, " " + now, 0x0C},
      {50, 17, "Date" + kLine, 0x0F},
      {61, 17, " " + date, 0x0C},
      {8, 15, "Office Opens" + std::string(5, '\xC4') + "\x1A ", 0x0F},
      {27, 15, "07:00", 0x0C},
      {8, 17, "Office Closes" + std::string(4, '\xC4') + "\x1A ", 0x0F},
      {27, 17, "13:00", 0x0C},
      {23, 19, "The Sysop Is ", 0x1F},
      {36, 19, available ? "Available " : "Not Available ", 0x9C},
      {available ? 46 : 50, 19, "For Chat ! ", 0x1F},
      {30, 22, "Press Any Key To Continue", 0x07},
  };
  t.insert(t.end(), more.begin(), more.end());
  return t;
}

TEST(OfficeHours, TheCheckScreenCellByCell) {
  Visit v;
  v.nodeId = 7;  // the node record's number, not the drop file's
  v.keys = "33";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = r.frameWith("The Sysop Is ");
  ASSERT_NE(f, nullptr);
  // The default clock of 12:00 lies inside the default hours. Visit sets only the year of the
  // date; month and day are the harness's.
  paging::expectScreen(*f, hoursScreen("12:00", "12-22-26", true));
}

TEST(OfficeHours, OutsideTheHoursTheNoHoursScreenFollows) {
  Visit v;
  v.nodeId = 7;
  // 6:05 is before opening, and both parts are a single digit, so the screen also has to show the
  // leading zeros of "06:05".
  v.hour = 6;
  v.minute = 5;
  v.keys = "333";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = r.frameWith("The Sysop Is ");
  ASSERT_NE(f, nullptr);
  paging::expectScreen(*f, hoursScreen("06:05", "12-22-26", false));

  // This screen replaces the hours screen after a key, so it is looked up as a frame of its own.
  const scenario::Frame* sorry = r.frameWith("does not have ");
  ASSERT_NE(sorry, nullptr);
  std::vector<Text> t = paging::frame();
  // The caller is greeted by first name only, "John" out of "John Smith". Attributes from 0x80 up,
  // such as 0x8C for the name, have the blink bit of PC text mode set.
  std::vector<Text> more = {
      {15, 5, "I'm Sorry ", 0x0A},          {25, 5, "John ", 0x8C},
      {30, 5, "but, the Sysop... ", 0x0A},  {48, 5, "Sam Sysop ", 0x0F},
      {15, 7, "does not have ", 0x0A},      {29, 7, "OFFICE HOURS ", 0x0E},
      {42, 7, "at the present time.", 0x0A}, {15, 9, "The following is a list of the ", 0x0A},
      {46, 9, "AVAILABLE PAGING HOURS...", 0x0E},
      {15, 11, "Office opens at: ", 0x0D},  {32, 11, "07:00", 0x8F},
      {15, 13, "Office closes at: ", 0x0D}, {33, 13, "13:00", 0x8F},
      {15, 16, "Thank you for your interest in wanting to chat with me.", 0x0A},
      {15, 17, "Just leave me a message as I will be happy to answer any", 0x0A},
      {15, 18, "questions that you have for me.", 0x0A},
      {30, 22, "Press Any Key To Continue", 0x87},
  };
  t.insert(t.end(), more.begin(), more.end());
  paging::expectScreen(*sorry, t);
}

// Each spinner at its place between the parentheses: "|/-\\" in light red,
// 45 passes of 15 ms per character, then a black "!"; the bell line stays
// 350 ms before the office-hours line follows.
TEST(OfficeHours, TheSpinnersAndTheirWaitsOnTheVirtualClock) {
  Visit v;
  v.keys = "33";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  uint64_t checkStart = paging::firstShown(r, "Stand by while I check the Page Bell Status");
  // firstShown returns UINT64_MAX when the text never appears. Going on with that value would skip
  // the frames below and hide the real cause.
  ASSERT_NE(checkStart, UINT64_MAX);
  std::string wheel;
  // The four characters 45 times over, 180 in all, in the order they have to be seen.
  for (int pass = 0; pass < 45; ++pass) wheel += "|/-\\";
  struct Spot {
    int column, row;
  };
  // End time of each spinner, counted from boot; 0 means it has not ended yet. The first one is
  // used again after the loop.
  uint64_t ended[2] = {};
  for (int s = 0; s < 2; ++s) {
    // The blank between the parentheses: offset 45 in the first line and 47 in the second, both
    // starting at column 15, which gives columns 60 and 62.
    const Spot spot = s == 0 ? Spot{60, 5} : Spot{62, 10};
    std::string seen;
    uint64_t first = 0;
    char before = 0;
    for (const scenario::Frame& f : r.frames) {
      // Earlier screens may hold one of the wheel's characters in this very cell, so frames before
      // the check do not count.
      if (f.ms - r.bootMs < checkStart) continue;
      char c = char(scenario::frameChar(f, spot.row, spot.column));
      uint8_t attr = scenario::frameAttr(f, spot.row, spot.column);
      // A character that stays over several frames is counted once. This works because neighbours
      // in the wheel differ, also where "\" is followed by the next pass's "|".
      if (c != before && std::string("|/-\\").find(c) != std::string::npos) {
        EXPECT_EQ(attr, 0x0C) << seen.size();
        if (seen.empty()) first = f.ms - r.bootMs;
        seen.push_back(c);
      }
      // Only a "!" that comes after the wheel has turned is its end, and only the first such frame
      // sets the time.
      if (c == '!' && !seen.empty() && !ended[s]) {
        EXPECT_EQ(attr, 0x00);
        ended[s] = f.ms - r.bootMs;
      }
      before = c;
    }
    EXPECT_EQ(seen, wheel) << spot.column << "," << spot.row;
    // From the first character to the "!" that replaces the last one: 180 characters of 15 ms make
    // 2700 ms.
    EXPECT_EQ(ended[s] - first, 45u * 4 * 15) << spot.column << "," << spot.row;
  }
  // The bell report appears in the same millisecond as the first spinner's "!", so no wait may
  // come between them.
  EXPECT_EQ(paging::firstShown(r, "The Page Bell on Node # ", checkStart), ended[0]);
  EXPECT_EQ(paging::firstShown(r, "Stand by while I check the SYSOP office hours", checkStart), ended[0] + 350);
}

struct Year {
  int year;
  const char* shown;
};

class TwoDigitYear : public ::testing::TestWithParam<Year> {};

// The year is shown modulo 100 without a leading zero: 2000 gives "0" and 2105 gives "5".
TEST_P(TwoDigitYear, TheDateShowsTheLastTwoDigitsOfTheYear) {
  Visit v;
  v.year = GetParam().year;
  v.keys = "33";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = r.frameWith("The Sysop Is ");
  ASSERT_NE(f, nullptr);
  std::string date = std::string(" ") + GetParam().shown;
  // One cell more than the date is read and has to be blank. For 2000 that is nine cells, "
  // 12-22-0" and a space, so "12-22-00" would fail.
  EXPECT_EQ(paging::cells(*f, 17, 61, int(date.size()) + 1), date + " ");
}

INSTANTIATE_TEST_SUITE_P(Years, TwoDigitYear,
                         ::testing::Values(Year{2026, "12-22-26"}, Year{1999, "12-22-99"}, Year{2000, "12-22-0"},
                                           Year{2105, "12-22-5"}));

// The hours are a std::string because one row is built at run time, and a plain pointer into that
// temporary would dangle. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct BadHours {
  const char* name;
  std::string hours;
};

class FormatError : public ::testing::TestWithParam<BadHours> {};

TEST_P(FormatError, ShowsTheFormatScreenWithFourBeepsAndCloses) {
  Visit v;
  v.hours = GetParam().hours;
  // A single key leaves the error screen; the door then closes without reaching the menu.
  v.keys = "3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = r.frameWith("You have not entered the time properly");
  ASSERT_NE(f, nullptr);
  std::vector<Text> t = paging::frame();
  std::vector<Text> more = {
      {37, 5, "E R R O R !", 0x0C},
      {5, 7, "You have not entered the time properly in REZADI.HRS file.", 0x0F},
      {5, 8, "Please check this file for the following format:", 0x0F},
      {5, 10, "Line #1 is the open hrs.  Example   07:00", 0x0A},
      {5, 11, "Line #2 is the closing hrs.  Example 13:00", 0x0A},
      {5, 13, "You probably listed the early morning time as 1:30 instead of 01:30 !", 0x0F},
      {5, 14, "Please see the example above for the correct format.", 0x0F},
      {5, 15, "Also note that REZADI uses Military Time format.  15:00 is 2:00pm", 0x0F},
      {5, 17, "If you need further assistance please consult REZADI.DOC.", 0x0E},
      {30, 22, "Press Any Key To Continue", 0x89},
  };
  t.insert(t.end(), more.begin(), more.end());
  paging::expectScreen(*f, t);
  // The whole tone log is compared, so no other sound is allowed in the run. Four beeps of 250 ms
  // start at 0, 500, 1000 and 1500 ms, and the last one falls silent at 1750.
  EXPECT_EQ(paging::tonesFrom(r, 0), paging::beeps(4, 850, 250));
  EXPECT_NE(r.frameWith("Thank You For Using "), nullptr);
  EXPECT_EQ(r.frameWith("MAIN MENU!"), nullptr);
}

// A word of four, six or 300 characters ends on the same screen as a file with fewer than two
// words. Five characters, as in "07:00", is the length that passes.
INSTANTIATE_TEST_SUITE_P(Files, FormatError,
                         ::testing::Values(BadHours{"FourCharacters", "7:00\r\n13:00\r\n"},
                                           BadHours{"Empty", ""}, BadHours{"OneWord", "07:00\r\n"},
                                           BadHours{"SixCharacters", "07:00\r\n13:000\r\n"},
                                           BadHours{"LongWord", std::string(300, '7') + "\r\n13:00\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The word is the part the screen has to blame, "Hours" or "Minutes".
struct OutOfRange {
  const char* hours;
  const char* word;
};

class RangeError : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(RangeError, ShowsWhichPartIsWrongWithFourShortBeepsAndCloses) {
  Visit v;
  v.hours = GetParam().hours;
  v.keys = "3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = r.frameWith("There is an ");
  ASSERT_NE(f, nullptr);
  std::string word = GetParam().word;
  std::vector<Text> t = paging::frame();
  // The text after the word moves with its length: column 6 + 5 = 11 after "Hours" and 6 + 7 = 13
  // after "Minutes".
  std::vector<Text> more = {
      {36, 5, "E R R O R !", 0xCF},
      {5, 7, "There is an ", 0x0F},
      {17, 7, "ERROR(S) ", 0x0E},
      {26, 7, "in your ", 0x0F},
      {34, 7, "REZADI.HRS ", 0x0B},
      {45, 7, "file.  You have posted the ", 0x0F},
      {5, 8, word + " ", 0x0A},
      {6 + int(word.size()), 8, "incorrectly.  The minutes can NOT be less than 0 or", 0x0F},
      {5, 9, "greater than 59.  Also your hours can NOT be less than 1", 0x0F},
      {5, 10, "or greater than 23.  Please check your REZADI.HRS and correct", 0x0F},
      {5, 11, "the problem BEFORE progressing any further.  If you need further", 0x0F},
      {5, 12, "assistance please consult your REZADI.DOC file for more information!", 0x0F},
      {34, 15, "\x11  ", 0x8F},
      {37, 15, "Example(s): ", 0x0E},
      {49, 15, "\x10", 0x8F},
      {5, 15, "Correct Entry", 0x0C},
      {60, 15, "Incorrect Entry", 0x0C},
      {5, 17, "Open   :  15:00", 0x0B},
      {5, 19, "Closed :  21:00", 0x0B},
      {60, 17, "Open   :  01:65", 0x0B},
      {60, 19, "Closed :  24:01", 0x0B},
      {30, 22, "Press Any Key To Continue", 0x09},
  };
  t.insert(t.end(), more.begin(), more.end());
  paging::expectScreen(*f, t);
  // Shorter than the format error's beeps: 200 ms each, starting at 0, 400, 800 and 1200 ms.
  EXPECT_EQ(paging::tonesFrom(r, 0), paging::beeps(4, 850, 200));
  EXPECT_NE(r.frameWith("Thank You For Using "), nullptr);
}

// Accepted are hours 1 to 23 and minutes 0 to 59, for opening and closing alike. "13:-1" has five
// characters, so it passes the length check and is refused for its value. In the last row the bad
// minutes stand on the first line and the bad hour on the second, yet "Hours" is reported: the
// hours of both lines come first.
INSTANTIATE_TEST_SUITE_P(Files, RangeError,
                         ::testing::Values(OutOfRange{"00:30\r\n13:00\r\n", "Hours"},
                                           OutOfRange{"07:60\r\n13:00\r\n", "Minutes"},
                                           OutOfRange{"07:00\r\n24:00\r\n", "Hours"},
                                           OutOfRange{"07:00\r\n13:-1\r\n", "Minutes"},
                                           // Hours are checked before minutes.
                                           OutOfRange{"07:99\r\n00:00\r\n", "Hours"}));

TEST(OfficeHours, AMissingHoursFileIsReportedAndEndsTheDoorWithoutTheClosingScreen) {
  Visit v;
  v.hoursFile = false;
  v.keys = "3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  // The check line starts at column 15 and is 49 cells long, so the message begins at column 64.
  // Its first sixteen cells reach column 79 and run over the frame's right edge, so single
  // stretches are compared here instead of the whole screen.
  const scenario::Frame* f = r.frameWith("Make Sure REZADI.HRS Is In The Current Directory");
  ASSERT_NE(f, nullptr);
  // Printed where the cursor stood, right after the line of the check.
  EXPECT_EQ(paging::cells(*f, 10, 64, 16), "Error: I Cannot ");
  EXPECT_EQ(scenario::frameAttr(*f, 10, 64), 0x0C);
  EXPECT_EQ(paging::cells(*f, 22, 30, 25), "Press Any Key To Continue");
  EXPECT_EQ(scenario::frameAttr(*f, 22, 30), 0x0C);
  // The format and range errors do show the closing screen; a missing file skips it, though the
  // exit code is 0 all the same.
  EXPECT_EQ(r.frameWith("Thank You For Using "), nullptr);
}

}  // namespace
