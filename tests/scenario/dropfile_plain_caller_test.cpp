// A remote caller whose drop file says "no ANSI", for each of the eight BBS
// types: nothing but plain text on either side, a form feed for every
// clear, and the ASCII refusal after the user list, with exit code 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/scenario.h"
#include "tests/unit/door_dropfile_lines.h"

namespace {

const std::filesystem::path kExample = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                       "examples" / "bbs";

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char* type;
  const char* file;
  std::map<int, std::string> lines;  // text files: the port on COM1, the plain flag
  std::map<int, char> bytes;         // PCBOARD.SYS
};

const Case kCases[] = {
    {"GAP", "DOOR.SYS", {{1, "COM1:"}, {20, "NG"}}, {}},
    {"RBBS", "DORINFO1.DEF", {{4, "COM1"}, {10, "0"}}, {}},
    {"WC", "CALLINFO.BBS", {{29, "COM1"}, {6, "MONO"}}, {}},
    {"SF", "SFDOORS.DAT", {{6, "1"}, {10, "FALSE"}}, {}},
    {"WWIV", "CHAIN.TXT", {{21, "1"}, {14, "0"}}, {}},
    {"TRIBBS", "TRIBBS.SYS", {{12, "1"}, {6, "N"}}, {}},
    {"PCB", "PCBOARD.SYS", {}, {{125, '1'}, {11, 'N'}}},
    {"DOOR32", "DOOR32.SYS", {{1, "2"}, {10, "0"}}, {}},
};

class PlainCaller : public ::testing::TestWithParam<Case> {};

TEST_P(PlainCaller, GetsPlainTextAndTheAsciiRefusal) {
  const Case& c = GetParam();
  scenario::Door door;
  // The example BBS: its TriBBS tree and the door's own files, but not the
  // title art, whose own ANSI sequences are sent as they stand.
  for (const auto& e : std::filesystem::recursive_directory_iterator(kExample)) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name == "REZADI.CFG" || name == "REZADI.ANS") continue;
    std::string rel = std::filesystem::relative(e.path(), kExample).string();
    if (rel.rfind("door/", 0) == 0) rel = "DOOR/" + rel.substr(5);
    door.files[rel] = readFile(e.path());
  }
  door.config.bbsType = c.type;
  door.config.dropDir = "C:\\DROP";
  std::string drop = readFile(kExample / "door" / "NODE1" / c.file);
  if (!c.lines.empty()) drop = dropfile_test::editLines(drop, c.lines);
  for (auto [offset, byte] : c.bytes) drop[size_t(offset)] = byte;
  door.files[std::string("DROP/") + c.file] = drop;
  if (std::string(c.type) == "PCB") door.files["DROP/USERS"] = readFile(kExample / "door" / "NODE1" / "USERS");
  door.args = {"REZADI.CFG"};
  // A key every ten seconds answers each screen's key wait on the way.
  door.script = [](sim::Machine& m) {
    for (uint64_t s = 5; s < 100; s += 10) m.line[0]->sendAt(m.clock->now() + s * 1000, "x");
  };

  scenario::Result r = scenario::run(door);
  ASSERT_EQ(r.failure, "");
  EXPECT_EQ(r.exitCode, 0);
  const std::string& sent = r.callerBytes;
  EXPECT_EQ(sent.find('\x1B'), std::string::npos) << "an escape sequence reached the caller";
  // The title's bell and clear come first; the shutdown's clear comes last.
  EXPECT_EQ(sent.substr(0, 2), "\a\f");
  const std::string refusal = "\v\v\v\v\v\vSorry but, Rezadi Software does not support ASCII mode!";
  size_t at = sent.rfind(refusal);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(sent.substr(at + refusal.size()), "\f");
  // No colour ever reached the local screen either: every cell the caller
  // shares stays grey on black.
  for (const scenario::Frame& f : r.frames)
    for (int row = 1; row <= 23; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(scenario::frameAttr(f, row, column), 7) << "row " << row << " column " << column;
}

INSTANTIATE_TEST_SUITE_P(DropFiles, PlainCaller, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.type); });

}  // namespace
