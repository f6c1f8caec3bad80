// REZADI.DAT as the list screen shows it and as the authorization reads it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "tests/scenario/app_paging.h"

namespace {

using paging::Text;
using paging::Visit;
using scenario::Result;

// Gives the door different user files and checks two uses of them: the list screen, and the
// decision whether the caller may page. List tests open the list from the menu and compare its
// slots, two to a row; authorization tests read the status on the menu and then try to page. Both
// depend on how the file is split into lines, so end of file, Ctrl-Z, overlong lines and a full
// table are covered. The remaining tests cover a host locale that folds accented letters and a
// missing file.
const std::string kFiller(14, '.');
// What a slot past the last name shows on the list screen.
const std::string kMarker(15, '.');

const scenario::Frame* listScreen(const Result& r) { return r.frameWith("<--------- User Name(s) -------->"); }

// Rows of two slots from row 6 down, as far as the count goes.
std::vector<Text> listScreenTexts(const std::vector<std::string>& slots) {
  // Even slots go to column 8 and odd ones to column 44, each pair one row lower. Slot 3, for
  // example, lands on row 6 + 3 / 2 = 7, column 44, in the right column's colour 0x0B.
  std::vector<Text> t = paging::frame();
  t.push_back({7, 5, "<--------- User Name(s) -------->   <-------- User Name(s) --------->", 0x0F});
  for (size_t i = 0; i < slots.size(); ++i)
    t.push_back({i % 2 ? 44 : 8, 6 + int(i / 2), slots[i], uint8_t(i % 2 ? 0x0B : 0x0A)});
  t.push_back({30, 22, "Press Any Key To Continue", 0x87});
  return t;
}

struct List {
  const char* name;
  std::string file;
  std::vector<std::string> shown;  // the slots of the rows the count asks for
};

class ListScreen : public ::testing::TestWithParam<List> {};

// The rows number count / 2 + 1, so at least one row is shown. Three names give 2 rows and 4
// slots, four names give 3 rows and 6 slots, and an empty file gives one row of two markers.
TEST_P(ListScreen, ShowsRowsOfTwoSlotsUpToHalfTheCount) {
  Visit v;
  v.users = GetParam().file;
  // One key leaves the hours screen, "1" opens the list from the menu, another key leaves it, and
  // "3" quits.
  v.keys = "k1k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = listScreen(r);
  ASSERT_NE(f, nullptr);
  paging::expectScreen(*f, listScreenTexts(GetParam().shown));
}

// In the Ctrl-Z entry the literal is split after \x1A because the "C" of the next name is a hex
// digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, ListScreen,
    ::testing::Values(
        List{"Capitalised", "JOHN SMITH\r\njohn smith\r\n  mARY   o'NEIL-jones \r\n",
             {"John Smith", "John Smith", "Mary   O'neil-jones", kMarker}},
        List{"Empty", "", {kMarker, kMarker}},
        List{"ThreeNames", "Ann Lee\r\nBob Ray\r\nCid Moe\r\n", {"Ann Lee", "Bob Ray", "Cid Moe", kMarker}},
        List{"FourNames", "Ann Lee\r\nBob Ray\r\nCid Moe\r\nDee Poe\r\n",
             {"Ann Lee", "Bob Ray", "Cid Moe", "Dee Poe", kMarker, kMarker}},
        List{"FiveNames", "Ann Lee\r\nBob Ray\r\nCid Moe\r\nDee Poe\r\nEve Roe\r\n",
             {"Ann Lee", "Bob Ray", "Cid Moe", "Dee Poe", "Eve Roe", kMarker}},
        // The last line is read by the pass that meets the end, so it is not
        // counted, but it is kept.
        List{"LastLineWithoutBreak", "Ann Lee\r\nBob Ray", {"Ann Lee", "Bob Ray"}},
        List{"LineFeedsOnly", "ann lee\nbob ray\n", {"Ann Lee", "Bob Ray", kMarker, kMarker}},
        List{"CtrlZEndsTheFile", "Ann Lee\r\nBob Ray\r\n\x1A" "Cid Moe\r\n", {"Ann Lee", "Bob Ray", kMarker, kMarker}},
        List{"SixNames", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n", {"A", "B", "C", "D", "E", "F", kMarker, kMarker}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListScreen, AFileLongerThanTheTableFillsItAndStopsThere) {
  std::string file;
  // Counting from 101 keeps each name at eight characters, so a name is never found inside a
  // longer one, and slot n holds user 101 + n.
  for (int i = 1; i <= 60; ++i) file += "user " + std::to_string(100 + i) + "\r\n";
  Visit v;
  v.users = file;
  v.keys = "k1k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = listScreen(r);
  ASSERT_NE(f, nullptr);
  // 40 counted: rows 0-20, slots 0-40. Rows from 22 on meet the prompt and
  // the end of the emulator's screen; none may reach past slot 40.
  for (int row = 6; row <= 21; ++row) {
    // Row 6 starts with slot 0 and row 21 with slot 30, which holds "User 131".
    int slot = 2 * (row - 6);
    EXPECT_EQ(paging::cells(*f, row, 8, 8), "User " + std::to_string(101 + slot)) << row;
    EXPECT_EQ(paging::cells(*f, row, 44, 8), "User " + std::to_string(102 + slot)) << row;
  }
  EXPECT_NE(r.frameWith("User 141"), nullptr);  // slot 40, the last
  // 142 would be slot 41, one past the last; finding it would mean that the list reads beyond its
  // table.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f->row(row).find("User 142"), std::string::npos);
}

TEST(ListScreen, ALineOverEightyCharactersContinuesInTheNextSlot) {
  Visit v;
  v.users = std::string(85, 'x') + "\r\nJoe Caller\r\n";
  v.name = "Joe Caller";
  v.keys = "k1k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = listScreen(r);
  ASSERT_NE(f, nullptr);
  // The first 80 characters fill slot 0 and the other 5 become slot 1. Each slot is capitalised on
  // its own, hence the second capital X.
  EXPECT_EQ(paging::cells(*f, 6, 44, 5), "Xxxxx");
  EXPECT_EQ(paging::cells(*f, 6, 8, 3), "Xxx");
  EXPECT_EQ(paging::cells(*f, 7, 8, 10), "Joe Caller");
  const scenario::Frame* menu = r.frameWith("MAIN MENU!");
  ASSERT_NE(menu, nullptr);
  // The split moves the caller's name from the second slot to the third, and the authorization
  // still has to find it.
  EXPECT_EQ(paging::cells(*menu, 17, 43, 10), "Available!");
}

TEST(ListScreen, ALineOfEightyCharactersIsOneSlot) {
  Visit v;
  v.users = std::string(80, 'x') + "\r\nJoe Caller\r\n";
  v.name = "Joe Caller";
  v.keys = "k1k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = listScreen(r);
  ASSERT_NE(f, nullptr);
  // Two names, two rows: the long one runs on into row 7, the rest is as usual.
  EXPECT_EQ(paging::cells(*f, 6, 8, 5), "Xxxxx");
  // The second slot is written over the long name: "Joe Caller" covers columns 44 to 53, and
  // column 54 still shows an x of the first.
  EXPECT_EQ(paging::cells(*f, 6, 44, 11), "Joe Caller" + std::string(1, 'x'));
  EXPECT_EQ(paging::cells(*f, 7, 8, 15), kMarker);
  EXPECT_EQ(paging::cells(*f, 7, 44, 15), kMarker);
  // Two names give exactly two rows, so row 8 stays blank. If the line had been split, the count
  // would be 3, the caller's name would move to row 7, and the checks above would fail.
  EXPECT_EQ(paging::cells(*f, 8, 8, 15), std::string(15, ' '));
}

struct Match {
  const char* name;
  std::string file;
  std::string caller;
  bool pageBell;
  bool mayPage;
};

class Authorization : public ::testing::TestWithParam<Match> {};

// The bell overrides the list; without it the caller's name has to equal a whole line of the file
// apart from case.
TEST_P(Authorization, TheFullNameInAnyCaseOrAPageBellLetsTheCallerPage) {
  const Match& m = GetParam();
  Visit v;
  v.users = m.file;
  v.name = m.caller;
  v.pageBell = m.pageBell;
  v.keys = "k2n3";  // page: refuse at the confirmation, or leave the refusal screen
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* menu = r.frameWith("MAIN MENU!");
  ASSERT_NE(menu, nullptr);
  // The shorter status is padded to the fourteen cells of "Not Available!", so leftovers behind it
  // would show up.
  EXPECT_EQ(paging::cells(*menu, 17, 43, 14), m.mayPage ? "Available!    " : "Not Available!");
  // Exactly one of the two screens may follow: the confirmation for a caller who may page, the
  // refusal for one who may not.
  EXPECT_EQ(r.frameWith("like to do that?") != nullptr, m.mayPage);
  EXPECT_EQ(r.frameWith("does not have you on the list of ") != nullptr, !m.mayPage);
}

// Middle name, doubled space and first name alone show that neither part of a name nor a
// normalised form is enough. The two names made of dots have 14 and 15 of them, the lengths of
// kFiller and kMarker.
INSTANTIATE_TEST_SUITE_P(
    Callers, Authorization,
    ::testing::Values(Match{"Listed", "Joe Caller\r\n\r\n", "JOE CALLER", false, true},
                      Match{"LowerCase", "JOE CALLER\r\n", "joe caller", false, true},
                      Match{"SecondOfSeveral", "Ann Lee\r\nJoe Caller\r\nBob Ray\r\n", "Joe Caller", false, true},
                      Match{"LastLineWithoutBreak", "Ann Lee\r\nJoe Caller", "Joe Caller", false, true},
                      Match{"MiddleName", "Joe Caller\r\n", "Joe Q Caller", false, false},
                      Match{"ExtraSpaceInside", "Joe Caller\r\n", "Joe  Caller", false, false},
                      Match{"FirstNameOnly", "Joe Caller\r\n", "Joe", false, false},
                      Match{"AfterCtrlZ", "Ann Lee\r\n\x1AJoe Caller\r\n", "Joe Caller", false, false},
                      Match{"EmptyFile", "", "Joe Caller", false, false},
                      Match{"PageBellLetsAnyoneIn", "", "Joe Caller", true, true},
                      Match{"PageBellAndListed", "Joe Caller\r\n", "Joe Caller", true, true},
                      // A name made like a filler or an end marker is no name on the list.
                      Match{"FillerName", "Ann Lee\r\n", "..............", false, false},
                      Match{"MarkerName", "Ann Lee\r\n", "...............", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The tty console takes the sysop's locale for the whole process; in a
// Latin-1 one the C library folds E9h to C9h, the door's comparison must not.
TEST(Authorization, OnlyAToZFoldWhateverTheHostsLocale) {
  std::string dir = sim::makeTempDir();
  // The locale is built in a temporary directory, so the host needs none installed; where
  // localedef is missing or fails, the test is skipped.
  if (std::system(("localedef -i en_US -f ISO-8859-1 " + dir + "/latin1 >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no Latin-1 locale can be made here";
  Visit v;
  // C9h and E9h are the upper and lower case of the same accented letter in Latin-1. The file and
  // the caller differ in this byte alone.
  v.users = "\xC9ric Lee\r\n";
  v.name = "\xE9ric Lee";
  v.remote = true;
  v.keys = "k2n3";
  scenario::Door d = paging::door(v);
  // Copied before the member is replaced, because the new script calls the old one to send the
  // keys.
  auto script = d.script;
  d.script = [script, dir](sim::Machine& m) {
    setenv("LOCPATH", dir.c_str(), 1);
    // The keys are sent only once the Latin-1 locale is in force. LOCPATH has to be set first, as
    // it tells the C library where to look for it.
    if (std::setlocale(LC_CTYPE, "latin1")) script(m);
  };
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* menu = r.frameWith("MAIN MENU!");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(paging::cells(*menu, 17, 43, 14), "Not Available!");
  EXPECT_NE(r.frameWith("does not have you on the list of "), nullptr);
}

TEST(UserFile, AMissingListIsReportedAndTheDoorCloses) {
  Visit v;
  v.usersFile = false;
  // The first key leaves the hours screen, the second the error screen.
  v.keys = "kk";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = r.frameWith("Error: I Cannot Locate REZADI.DAT Data File.");
  ASSERT_NE(f, nullptr);
  std::vector<Text> t = paging::frame();
  std::vector<Text> more = {
      {10, 5, "Error: I Cannot Locate REZADI.DAT Data File.", 0x0E},
      {10, 7, "Make Sure REZADI.DAT Is In The REZADI Current Directory", 0x0E},
      {10, 9, "Please check the VADEDI.DOC for further information on this subject.", 0x0E},
      {30, 22, "Press Any Key To Continue", 0x87},
  };
  t.insert(t.end(), more.begin(), more.end());
  paging::expectScreen(*f, t);
  // Unlike a missing hours file, a missing list still leads to the closing screen, but the menu is
  // never reached.
  EXPECT_NE(r.frameWith("Thank You For Using "), nullptr);
  EXPECT_EQ(r.frameWith("MAIN MENU!"), nullptr);
}

}  // namespace
