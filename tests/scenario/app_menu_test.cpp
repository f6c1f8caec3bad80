// The main menu's choices, its refusals, and the page as the speaker and
// both screens show it.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/speakers.h"
#include "tests/scenario/app_paging.h"
#include "tests/unit/host_speaker_wav.h"

namespace {

using paging::Text;
using paging::Visit;
using scenario::Result;

// The expected menu, laid over the common frame. The status line's later texts move with the
// lengths of node and bell: for "12" and "On", "is " starts at column 53, the bell at 56 and "! "
// at 59; for "1" and "Off" they start at 52, 55 and 59.
std::vector<Text> menuScreen(const std::string& node, const std::string& bell, bool available) {
  std::vector<Text> t = paging::frame();
  std::vector<Text> more = {
      {25, 4, "Roreraz Sysop Paging Door (R)", 0x0B},
      {33, 6, "The Test Board", 0x0B},  // column 40 less half its 14 characters
      {36, 10, "MAIN MENU!", 0x0E},
      {22, 12, "Page Bell Status For Node # ", 0x1F},
      {50, 12, node + " ", 0x1C},
      {51 + int(node.size()), 12, "is ", 0x1F},
      {54 + int(node.size()), 12, bell + " ", 0x1C},
      {55 + int(node.size() + bell.size()), 12, "! ", 0x1F},
      {25, 15, "1. ", 0x0A},
      {25, 17, "2. ", 0x0A},
      {25, 19, "3. ", 0x0A},
      {28, 15, "View Authorized Users", 0x0F},
      {28, 17, "Page ", 0x0F},
      {33, 17, "Sam Sysop ", 0x0A},
      {43, 17, available ? "Available!" : "Not Available!", uint8_t(available ? 0x8C : 0x89)},
      {28, 19, "Quit To: ", 0x0F},
      {37, 19, "The Test Board", 0x0D},
      {25, 21, "Selection ", 0x0B},
      {35, 21, "[\xC4\xC4\x1A 1,2,3 \x1B\xC4\xC4]", 0x0F},
  };
  t.insert(t.end(), more.begin(), more.end());
  return t;
}

TEST(MainMenu, TheMenuCellByCell) {
  Visit v;
  // The k answers the title's wait for a key; the 3 quits from the menu.
  v.keys = "k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = r.frameWith("MAIN MENU!");
  ASSERT_NE(f, nullptr);
  paging::expectScreen(*f, menuScreen("1", "Off", true));
}

TEST(MainMenu, APageBellOnANodeOfItsOwnNumber) {
  Visit v;
  // An empty list of users, not a missing file: the menu still comes up.
  v.users = "";
  v.pageBell = true;
  // Two digits, so the rest of the status line has to move one column to the right.
  v.nodeId = 12;
  v.hour = 20;  // out of hours: the bell does not open the hours
  // One k more than in the hours: the first for the title, the second for the screen that says
  // there are no paging hours now.
  v.keys = "kk3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = r.frameWith("MAIN MENU!");
  ASSERT_NE(f, nullptr);
  paging::expectScreen(*f, menuScreen("12", "On", false));
}

TEST(MainMenu, ThreeShowsTheClosingScreenAndEndsTheDoor) {
  Visit v;
  v.keys = "k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.frameWith("Thank You For Using "), nullptr);
  EXPECT_TRUE(r.tones.empty());
}

// The parameter is a key that is not one of the menu's choices.
class InvalidSelection : public ::testing::TestWithParam<char> {};

TEST_P(InvalidSelection, BeepsFourTimesAndExplains) {
  Visit v;
  // The second k answers "Press Any Key To Continue"; the 3 then quits from the menu that comes
  // back.
  v.keys = std::string("k") + GetParam() + "k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(paging::tonesFrom(r, 0), paging::beeps(4, 850, 250));
  const scenario::Frame* f = r.frameWith("You have made an INVALID SELECTION!");
  ASSERT_NE(f, nullptr);
  // The expected texts do not start from paging::frame(), unlike the menu's: this screen is plain.
  paging::expectScreen(*f, {
                               {10, 10, "John ", 0x0F},
                               {15, 10, "You have made an INVALID SELECTION!", 0x0C},
                               {10, 12, "Please check the MAIN MENU for the correct option(s)", 0x0C},
                               {30, 22, "Press Any Key To Continue", 0x07},
                           });
}

// '0' and '4' lie just outside the valid 1 to 3; the rest are letters, a space and Enter.
INSTANTIATE_TEST_SUITE_P(Keys, InvalidSelection, ::testing::Values('a', 'Q', 'y', '4', '0', ' ', '\r'));

TEST(MainMenu, OutsideTheHoursTwoShowsTheNoHoursScreenAgain) {
  Visit v;
  v.hour = 14;
  v.keys = "kk2k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  int shown = 0;
  bool before = false;
  for (const scenario::Frame& f : r.frames) {
    bool now = f.row(7).find("does not have ") != std::string::npos;
    // Counts the changes from not shown to shown, since one screen can span several frames: not
    // shown, shown, shown, not shown, shown adds up to 2.
    shown += now && !before;
    before = now;
  }
  EXPECT_EQ(shown, 2);
  // Out of the hours, choice 2 must stop before it asks whether to page.
  EXPECT_EQ(r.frameWith("like to do that?"), nullptr);
}

TEST(MainMenu, ACallerNotOnTheListIsToldSo) {
  Visit v;
  // The list holds someone other than the caller, so choice 2 is refused although the hour is
  // right.
  v.users = "Ann Lee\r\n";
  v.keys = "k2k3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  const scenario::Frame* f = r.frameWith("does not have you on the list of ");
  ASSERT_NE(f, nullptr);
  std::vector<Text> t = paging::frame();
  // Adjoining texts differ in attribute, so each is an entry of its own. The prompt here is 0x87,
  // with the blink bit set, where the invalid-selection screen has 0x07.
  std::vector<Text> more = {
      {15, 5, "I am sorry ", 0x0F},
      {26, 5, "John", 0x8C},
      {30, 5, " but ", 0x0F},
      {35, 5, "Sam Sysop", 0x8C},
      {15, 7, "does not have you on the list of ", 0x0F},
      {48, 7, "AUTHORIZED USERS!  ", 0x0A},
      {15, 9, "Please select option number 1. from the ", 0x0F},
      {15, 11, "MAIN MENU ", 0x0E},
      {25, 11, "to view the list of ", 0x0F},
      {45, 11, "AUTHORIZED USERS.", 0x0D},
      {15, 13, "If there is a mistake then just leave me a message", 0x0F},
      {15, 15, "and I will look into to it for you A.S.A.P!", 0x0F},
      {15, 17, "Thank you for your interest in wanting to chat with me.", 0x0F},
      {30, 22, "Press Any Key To Continue", 0x87},
  };
  t.insert(t.end(), more.begin(), more.end());
  paging::expectScreen(*f, t);
  EXPECT_TRUE(r.tones.empty());
}

struct Bells {
  // Becomes the end of the test's name, so it must be unique in the list and hold only characters
  // GoogleTest allows there.
  const char* name;
  std::string users;
  int hour;
  std::string keys;
  long bells;  // reaching the caller, the title's included
};

class CallerBells : public ::testing::TestWithParam<Bells> {};

// outBell goes to the caller only: the title, choices 1 and 3 and the
// not-authorized screen ring; the other screens do not.
TEST_P(CallerBells, RingWhereTheMenuSaysSo) {
  const Bells& b = GetParam();
  Visit v;
  v.remote = true;
  v.users = b.users;
  v.hour = b.hour;
  v.keys = b.keys;
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  // The closing screen shows that the keys led all the way to the end, so the count below covers a
  // whole visit.
  EXPECT_NE(r.frameWith("Thank You For Using "), nullptr);
  EXPECT_EQ(std::count(r.callerBytes.begin(), r.callerBytes.end(), '\a'), b.bells);
}

// The title and choice 3 ring in all six rows, which makes 2; only List (choice 1) and
// NotAuthorized (its screen) add a third. In Invalid the four beeps are the speaker's and must not
// reach the caller as bells.
INSTANTIATE_TEST_SUITE_P(Choices, CallerBells,
                         ::testing::Values(Bells{"Quit", "John Smith\r\n", 12, "k3", 2},
                                           Bells{"List", "John Smith\r\n", 12, "k1k3", 3},
                                           Bells{"NotAuthorized", "Ann Lee\r\n", 12, "k2k3", 3},
                                           Bells{"PageRefused", "John Smith\r\n", 12, "k2n3", 2},
                                           Bells{"OutOfHours", "John Smith\r\n", 14, "kk2k3", 2},
                                           Bells{"Invalid", "John Smith\r\n", 12, "kak3", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Screens {
  const char* name;
  std::string users;
  int hour;
  std::string keys;
  std::vector<std::string> needles;  // a text of each screen, in the order shown
  // The opening and the closing time, one a line. Rows that leave out the last two fields get
  // these hours and a users file that exists.
  std::string hours = "07:00\r\n13:00\r\n";
  bool usersFile = true;
};

class CallerScreens : public ::testing::TestWithParam<Screens> {};

// Every screen after the title reaches the caller as the local screen shows
// it (rows 1-22: locally the frame's bottom rule lands on row 23).
TEST_P(CallerScreens, LookTheSameOnBothSides) {
  const Screens& s = GetParam();
  Visit v;
  v.remote = true;
  v.users = s.users;
  v.hour = s.hour;
  v.keys = s.keys;
  v.hours = s.hours;
  v.usersFile = s.usersFile;
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  // Where the search for the next needle begins, so the screens must reach the caller in the order
  // listed.
  size_t from = 0;
  for (const std::string& needle : s.needles) {
    const scenario::Frame* local = r.frameWith(needle);
    ASSERT_NE(local, nullptr) << needle;
    // Searches the raw bytes, so a needle must be a text sent in one piece, with no escape
    // sequence inside it.
    size_t at = r.callerBytes.find(needle, from);
    ASSERT_NE(at, std::string::npos) << needle;
    // The next clearing of the screen ends this one. If none follows, from is npos: substr then
    // takes all the remaining bytes, which suits the last needle, while a further needle would not
    // be found and would fail the test.
    from = r.callerBytes.find("\x1b[2J", at);
    scenario::CallerScreen caller;
    // Replays from the first byte rather than from this screen's start, so that colours and cursor
    // position set earlier carry over.
    caller.render(std::string_view(r.callerBytes).substr(0, from));
    for (int row = 1; row <= 22; ++row) {
      // Glyphs below 20h (arrows, triangles) are control bytes to the
      // caller's terminal, which then draws the rest of their row elsewhere.
      std::string text = local->row(row);
      // The cast matters where char is signed: a line-drawing glyph such as C4h would be negative
      // and its row would be skipped as well.
      if (std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20; })) continue;
      for (int column = 1; column <= 80; ++column) {
        uint8_t ch = scenario::frameChar(*local, row, column), attr = scenario::frameAttr(*local, row, column);
        ASSERT_EQ(caller.ch(row, column), ch) << needle << " row " << row << " column " << column;
        // Attributes go through looks together with the character instead of being compared as raw
        // bytes.
        ASSERT_EQ(scenario::looks(ch, caller.attr(row, column)), scenario::looks(ch, attr))
            << needle << " row " << row << " column " << column;
      }
    }
  }
}

// Listed walks through several screens in one visit: title, list, invalid key, page, quit.
// FormatError has an hour of one digit (7:00) and RangeError a minute of 60 (07:60). UsersMissing
// is the one row without a users file.
INSTANTIATE_TEST_SUITE_P(
    Visits, CallerScreens,
    ::testing::Values(Screens{"Listed", "John Smith\r\n", 12, "k1kxk2y3",
                              {"The Sysop Is ", "MAIN MENU!", "<--------- User Name(s)", "INVALID SELECTION!",
                               "Press the F10 key"}},
                      Screens{"NotListed", "Ann Lee\r\n", 12, "k2k3", {"does not have you on the list"}},
                      Screens{"OutOfHours", "John Smith\r\n", 14, "kk3", {"AVAILABLE PAGING HOURS..."}},
                      Screens{"FormatError", "", 12, "k", {"Military Time format."}, "7:00\r\n13:00\r\n"},
                      Screens{"RangeError", "", 12, "k", {"assistance please consult your"}, "07:60\r\n13:00\r\n"},
                      Screens{"UsersMissing", "", 12, "kk", {"Is In The REZADI Current Directory"},
                              "07:00\r\n13:00\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

class Refusal : public ::testing::TestWithParam<char> {};

TEST_P(Refusal, AnythingButYIsNo) {
  Visit v;
  // No k between the answer and the 3: the refusal waits for time, not for a key, and returns to
  // the menu by itself.
  v.keys = std::string("k2") + GetParam() + "3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const scenario::Frame* f = r.frameWith("like to do that?");
  ASSERT_NE(f, nullptr);
  // Six cells, the width of "Yes...", so the cell after "No..." must be blank.
  EXPECT_EQ(paging::cells(*f, 7, 61, 6), "No... ");
  EXPECT_EQ(scenario::frameAttr(*f, 7, 61), 0x8C);
  EXPECT_TRUE(r.tones.empty());
  EXPECT_EQ(r.frameWith("ATTENTION! "), nullptr);
  // Two seconds on the refusal, then the menu again.
  uint64_t no = paging::firstShown(r, "(N/y) No...");
  // UINT64_MAX means the text was never shown.
  ASSERT_NE(no, UINT64_MAX);
  // The search starts at the refusal because the menu was already on the screen before it. The
  // clock is simulated, so the two seconds can be checked exactly.
  EXPECT_EQ(paging::firstShown(r, "MAIN MENU!", no), no + 2000);
}

// Enter alone counts as no, as the N in (N/y) says, and so does '2', which is a valid choice in
// the menu but not here.
INSTANTIATE_TEST_SUITE_P(Keys, Refusal, ::testing::Values('n', 'N', 'x', '\r', '2'));

// The sweep as the speaker reports it: changes only, so the 500 Hz that ends
// one pass and begins the next is one entry of 100 ms.
std::vector<std::pair<uint64_t, unsigned>> pageTones() {
  std::vector<std::pair<uint64_t, unsigned>> out;
  uint64_t ms = 0;
  for (int k = 0; k < 15; ++k) {
    // Eleven steps up and eleven down, 50 ms each, make a pass of 1100 ms. Time moves on at a step
    // that adds no entry too: 1000 Hz is entered at 500 ms, and the next entry is 950 Hz at 600
    // ms.
    for (unsigned hz = 500; hz <= 1000; hz += 50, ms += 50)
      if (out.empty() || out.back().second != hz) out.push_back({ms, hz});
    for (unsigned hz = 1000; hz >= 500; hz -= 50, ms += 50)
      if (out.back().second != hz) out.push_back({ms, hz});
  }
  // 0 Hz is the speaker falling silent, at 15 * 1100 = 16500 ms.
  out.push_back({ms, 0});
  return out;
}

class Page : public ::testing::TestWithParam<char> {};

TEST_P(Page, FifteenSweepsAndFifteenDots) {
  std::string wavPath = sim::makeTempDir() + "/page.wav";
  Visit v;
  v.keys = std::string("k2") + GetParam() + "3";
  scenario::Door d = paging::door(v);
  // The script is copied before d.script is replaced, so the new one can call the old one.
  auto script = d.script;
  d.script = [script, wavPath](sim::Machine& m) {
    // Added before the door's own script runs, so the recording has the first tone in it.
    pc::addSpeaker(host::makeWavSpeaker(wavPath));
    script(m);
  };
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(paging::tonesFrom(r, 0), pageTones());
  ASSERT_FALSE(r.tones.empty());
  // From the first tone to the silence after the last: 15 passes of 1100 ms.
  EXPECT_EQ(r.tones.back().ms - r.tones.front().ms, 16'500u);
  // "Yes...", 2 s, the attention lines, 500 ms, the sweeps, 2 s, the menu.
  uint64_t yes = paging::firstShown(r, "(N/y) Yes...");
  ASSERT_NE(yes, UINT64_MAX);
  EXPECT_EQ(paging::firstShown(r, "ATTENTION! ", yes), yes + 2000);
  EXPECT_EQ(r.tones.front().ms, yes + 2500);
  // The last entry is the silence, so the two seconds count from the end of the sweeps. Starting
  // at yes skips the menu shown before the page.
  EXPECT_EQ(paging::firstShown(r, "MAIN MENU!", yes), r.tones.back().ms + 2000);

  const scenario::Frame* f = r.frameWith("Press the F10 key to drop to the chat mode.");
  ASSERT_NE(f, nullptr);
  std::vector<Text> t = paging::frame();
  std::vector<Text> more = {
      {20, 5, "You have chosen to page ", 0x0B},
      {44, 5, "Sam Sysop.", 0x0A},
      {20, 7, "Would you ", 0x0B},
      {30, 7, "REALLY ", 0x8C},
      {37, 7, "like to do that?  (N/y) ", 0x0B},
      {61, 7, "Yes...", 0x8C},
      {20, 11, "ATTENTION! ", 0x8C},
      {31, 11, "Sam Sysop ", 0x0B},
      {20, 13, "Press the F10 key to drop to the chat mode.", 0x0B},
      {20, 15, "Paging ", 0x0B},
      {27, 15, "Sam Sysop ", 0x0A},
  };
  t.insert(t.end(), more.begin(), more.end());
  // One dot every other column, from 39 to 67.
  for (int k = 0; k < 15; ++k) t.push_back({39 + 2 * k, 15, ".", 0x0F});
  paging::expectScreen(*f, t);

  // The dots grow one a sweep.
  for (int k = 1; k <= 15; ++k) {
    // The last frame before sweep k ends. Its dot comes only after the sweep, so k - 1 are there:
    // none during the first, 14 during the fifteenth.
    const scenario::Frame* during = r.frameBefore(r.tones.front().ms + uint64_t(k) * 1100);
    ASSERT_NE(during, nullptr);
    std::string row = during->row(15);
    // The string counts from 0 and the screen from 1, so offsets 38 to 66 are columns 39 to 67.
    EXPECT_EQ(std::count(row.begin() + 38, row.begin() + 67, '.'), k - 1) << "sweep " << k << ": " << row;
  }

  wav::File w = wav::decode(wavPath);
  // Unlike pageTones, this keeps the repeated 1000 Hz and 500 Hz at the turns: 15 * 22 = 330 steps
  // of 50 ms, again 16500 ms.
  std::vector<unsigned> steps;
  for (int k = 0; k < 15; ++k) {
    for (unsigned hz = 500; hz <= 1000; hz += 50) steps.push_back(hz);
    for (unsigned hz = 1000; hz >= 500; hz -= 50) steps.push_back(hz);
  }
  // The file holds the sweeps and nothing else: no silence before or after them.
  EXPECT_EQ(w.samples.size(), size_t(16'500u * w.rate / 1000));
  wav::expectSteps(w, 0, steps, 50);
}

INSTANTIATE_TEST_SUITE_P(Keys, Page, ::testing::Values('y', 'Y'));

TEST(Page, TheSysopsF10WaitsForTheEndOfTheSweep) {
  Visit v;
  v.remote = true;
  v.keys = "k2y";  // the page starts at 2.5 s after the y, 120 s after boot
  scenario::Door d = paging::door(v);
  auto script = d.script;
  d.script = [script](sim::Machine& m) {
    // Key times are set from the clock's value at boot, since it need not start at 0.
    uint64_t boot = m.clock->now();
    script(m);
    // F10 lands in the middle of the sweeps, which the checks on first and last below confirm. Esc
    // later leaves the chat, and only then does the caller's 3 quit from the menu.
    m.console->keyAt(boot + 130'000, scenario::KEY_F10);
    m.console->keyAt(boot + 170'000, scenario::KEY_ESC);
    m.line[0]->sendAt(boot + 200'000, "3");
  };
  Result r = scenario::run(d);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(paging::tonesFrom(r, 0), pageTones());
  ASSERT_FALSE(r.tones.empty());
  uint64_t first = r.tones.front().ms, last = r.tones.back().ms;
  EXPECT_LT(first, 130'000u);
  EXPECT_GT(last, 130'000u);
  for (const scenario::Frame& f : r.frames) {
    // Frames carry the clock's time and tones the time since boot, so bootMs is taken off before
    // they are compared.
    uint64_t at = f.ms - r.bootMs;
    if (at > first && at <= last) {
      // The page's text still stands in row 13, so the chat has not taken over the screen.
      EXPECT_NE(f.row(13).find("Press the F10 key to drop to the chat mode."), std::string::npos) << at;
    }
  }
  // The chat opens in the menu's key wait, after the page's closing 2 s.
  const scenario::Frame* chat = nullptr;
  // Finds the first frame with the chat's heading; once chat is set, the inner loop no longer
  // runs. The pointer leads into r.frames and is good as long as r is.
  for (const scenario::Frame& f : r.frames)
    for (int row = 1; row <= 23 && !chat; ++row)
      if (f.row(row).find("[ Chat Mode ]") != std::string::npos) chat = &f;
  ASSERT_NE(chat, nullptr);
  // A lower bound, not an exact time: the chat must not open before the page has finished its
  // closing wait.
  EXPECT_GE(chat->ms - r.bootMs, last + 2000);
}

TEST(Page, ARemoteCallerSeesTheSameDotsAndHearsABellAfterEachSweep) {
  Visit v;
  v.remote = true;
  v.keys = "k2y3";
  Result r = scenario::run(paging::door(v));
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(paging::tonesFrom(r, 0), pageTones());
  // The title's bell, one after each sweep, and the one of choice 3.
  EXPECT_EQ(std::count(r.callerBytes.begin(), r.callerBytes.end(), '\a'), 17);
  size_t page = r.callerBytes.find("Press the F10 key");
  ASSERT_NE(page, std::string::npos);
  scenario::CallerScreen caller;
  // Cut at the clearing that follows the page, so the caller's screen is seen with all its dots.
  caller.render(r.callerBytes.substr(0, r.callerBytes.find("\x1b[2J", page)));
  std::string dots;
  // 29 columns: 15 dots with 14 blanks between them.
  for (int c = 39; c <= 67; ++c) dots.push_back(char(caller.ch(15, c)));
  EXPECT_EQ(dots, ". . . . . . . . . . . . . . .");
  EXPECT_EQ(caller.attr(15, 39), 0x0F);
  EXPECT_EQ(caller.row(13).substr(19, 43), "Press the F10 key to drop to the chat mode.");
}

}  // namespace
