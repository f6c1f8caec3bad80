/*
 * Runs the shared file helpers against a simulated DOS machine: path and text helpers, opens that
 * retry, a buffered text reader, locked transfers and a file copy. The tests put files on the
 * machine's C: drive from the host side, call the helpers with DOS paths and compare results, file
 * bytes and simulated time. The clock tells a call that waited from one that gave up at once.
 * Locking depends on two fields of the global sharedFiles, which a test sets before the calls they
 * govern.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bbsdata/shared_file.h"
#include "tests/support/sim.h"
#include "tests/unit/bbsdata_file_size_limit.h"

namespace {

// The machine is booted once for the suite, so files stay on its drive from one test to the next.
// The two lock fields are global too, and are reset so that one test's lock mode can't reach the
// next.
class SharedFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = sim::bootMachine(); }
  void SetUp() override {
    sharedFiles.shareLoaded = 0;
    sharedFiles.keepLock = 0;
  }
  static void put(const std::string& name, const std::string& bytes) {
    sim::writeFile(machine.cDrive + "/" + name, bytes);
  }
  static std::string get(const std::string& name) { return sim::readFile(machine.cDrive + "/" + name); }
  static sim::Machine machine;
};
sim::Machine SharedFileTest::machine;

std::string readAll(TEXTREADER* reader) {
  std::string s;
  for (int c; (c = readTextChar(reader)) != -1;) s += char(c);
  return s;
}

TEST_F(SharedFileTest, JoinPath) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"C:\\TRIBBS", "SYSDAT1.DAT", "C:\\TRIBBS\\SYSDAT1.DAT"},
      {"C:\\TRIBBS\\", "SYSDAT1.DAT", "C:\\TRIBBS\\SYSDAT1.DAT"},
      {"", "NODE.DAT", "\\NODE.DAT"},
      {"C:/TRIBBS/", "NODE.DAT", "C:/TRIBBS/\\NODE.DAT"},
  };
  char out[81];
  for (const Case& k : cases) EXPECT_STREQ(joinPath(out, k.dir, k.name), k.joined) << k.dir;
  // 79 characters and the added backslash make 80, which with the terminating zero just fill out.
  // One more does not fit, and the result is an empty string instead of a cut path that could name
  // another file.
  std::string dir79(79, 'D');
  EXPECT_STREQ(joinPath(out, dir79.c_str(), ""), (dir79 + "\\").c_str());
  EXPECT_STREQ(joinPath(out, dir79.c_str(), "X"), "") << "81 characters name no file";
}

// Each helper edits the text in place and returns the same pointer. stripNewline drops one final
// LF and leaves a CR; trimSpaces takes spaces but stops at a tab; capitalizeWords doesn't start a
// new word after an apostrophe, a hyphen, a digit or a byte above 0x7F.
TEST_F(SharedFileTest, TextHelpers) {
  char text[81];
  struct Case {
    char* (*helper)(char*);
    const char* in;
    const char* out;
  } cases[] = {
      {stripNewline, "", ""},           {stripNewline, "line\n", "line"},
      {stripNewline, "line\n\n", "line\n"}, {stripNewline, "line\r", "line\r"},
      {trimSpaces, "   ", ""},          {trimSpaces, "  two  words \t ", "two  words \t"},
      {trimSpaces, "", ""},             {capitalizeWords, "jOHN  SMITH", "John  Smith"},
      {capitalizeWords, " o'neil-x 1st", " O'neil-x 1st"}, {capitalizeWords, "\x82t\x90T", "\x82t\x90t"},
  };
  for (const Case& k : cases) {
    std::strcpy(text, k.in);
    EXPECT_EQ(k.helper(text), text);
    EXPECT_STREQ(text, k.out) << k.in;
  }
}

TEST_F(SharedFileTest, ClearBitsClearsFromTheFirstPositionToTheEnd) {
  uint8_t flags[3] = {0xFF, 0xFF, 0xFF};
  // Bit 11 is bit 3 of byte 1, so that byte keeps bits 0 to 2, which is 0x07. The last argument
  // counts bytes, so clearing stops before byte 2.
  clearBits(flags, 11, 2);
  EXPECT_EQ(flags[0], 0xFF);
  EXPECT_EQ(flags[1], 0x07);
  EXPECT_EQ(flags[2], 0xFF) << "beyond the length";
  clearBits(flags, 0, 1);
  EXPECT_EQ(flags[0], 0x00);
}

TEST_F(SharedFileTest, OpenSharedGivesUpAtOnceOnMissingFilesAndDirectories) {
  uint64_t before = machine.clock->now();
  EXPECT_EQ(openShared("C:\\MISSING.DAT", "r+b", SH_DENYNO), nullptr);
  EXPECT_EQ(openShared("C:\\MISSING\\NODE.DAT", "r+b", SH_DENYNO), nullptr);
  EXPECT_EQ(openShared("C:\\MISSING\\NODE.DAT", "w+b", SH_DENYNO), nullptr);
  EXPECT_EQ(machine.clock->now(), before);
}

TEST_F(SharedFileTest, OpenSharedRetriesASharingViolationOncePerSecond) {
  put("BUSY.DAT", "x");
  DOSFILE* held = dosFsopen("C:\\BUSY.DAT", "r+b", SH_DENYRW);
  ASSERT_NE(held, nullptr);
  uint64_t before = machine.clock->now();
  EXPECT_EQ(openShared("C:\\BUSY.DAT", "rb", SH_DENYNO), nullptr);
  // The call gives up after 59 seconds of the simulated clock, so the test itself need not take a
  // minute.
  EXPECT_EQ(machine.clock->now() - before, 59u * 1000u);
  dosFclose(held);
  DOSFILE* f = openShared("C:\\BUSY.DAT", "rb", SH_DENYNO);
  EXPECT_NE(f, nullptr);
  dosFclose(f);
}

TEST_F(SharedFileTest, TextReaderFoldsCrLfAndStopsAtCtrlZ) {
  // A run of CRs folds into the LF that ends it, while CRs with no LF right after them are kept.
  // The first literal is split after 0x1A because the C would otherwise be read as another hex
  // digit.
  struct Case {
    std::string bytes;
    std::string read;
  } cases[] = {
      {std::string("A\r\nB\x1A" "C"), "A\nB"},
      {"end\r", "end\r"},
      {"A\r\r\nB", "A\nB"},
      {"A\rB\n\r", "A\rB\n\r"},
      {"", ""},
  };
  for (const Case& k : cases) {
    put("TEXT.TXT", k.bytes);
    TEXTREADER* reader = openTextReader("C:\\TEXT.TXT");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(readAll(reader), k.read);
    EXPECT_EQ(readTextChar(reader), -1);
    closeTextReader(reader);
  }
}

TEST_F(SharedFileTest, TextReaderReadsLongFilesAcrossItsBuffer) {
  // A CR LF pair split by the buffer's end still reads as one LF.
  std::string bytes = std::string(4095, 'x') + "\r\n", expected = std::string(4095, 'x') + "\n";
  for (int i = 0; i < 2000; ++i) {
    std::string line = "line " + std::to_string(i);
    bytes += line + "\r\n";
    expected += line + "\n";
  }
  ASSERT_GT(bytes.size(), 3u * 4096u);
  put("LONG.TXT", bytes);
  TEXTREADER* reader = openTextReader("C:\\LONG.TXT");
  ASSERT_NE(reader, nullptr);
  std::string got;
  char line[81];
  while (readTextLine(line, sizeof line, reader)) got += line;
  EXPECT_EQ(got, expected);
  closeTextReader(reader);
}

// A run of CRs starting anywhere around the end of the first 4096-byte fill,
// of any length up to several fills: it reads as one LF when an LF ends it,
// else as its CRs, and what follows is read as it is.
TEST_F(SharedFileTest, TextReaderCrRunsAcrossTheRefill) {
  struct Follower {
    std::string bytes, read;
  } followers[] = {{"\nZ", "\nZ"}, {"XZ", "XZ"}, {"", ""}, {"\x1A" "Z", ""}};
  // With start 4095 and run 2, the first CR is the last byte of the first fill and the second
  // opens the next, so the reader must carry the pending run across the refill. A run of 9000
  // covers at least one whole fill.
  for (size_t start = 4088; start <= 4100; ++start)
    for (size_t run : {1, 2, 3, 4, 5, 4095, 4097, 9000})
      for (const Follower& f : followers) {
        std::string before(start, 'A');
        put("RUN.TXT", before + std::string(run, '\r') + f.bytes);
        // For the empty follower bytes[0] is the string's terminating zero, which std::string
        // allows to be read, so that case keeps its CRs.
        std::string expected = before + (f.bytes[0] == '\n' ? "" : std::string(run, '\r')) + f.read;
        TEXTREADER* reader = openTextReader("C:\\RUN.TXT");
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(readAll(reader) == expected) << start << " " << run << " " << f.read;
        EXPECT_EQ(readTextChar(reader), -1);
        closeTextReader(reader);
      }
}

TEST_F(SharedFileTest, TextReaderTakesAMegabyteOfCrs) {
  put("CRS.TXT", std::string(1 << 20, '\r') + "\n");
  TEXTREADER* reader = openTextReader("C:\\CRS.TXT");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readTextChar(reader), '\n');
  EXPECT_EQ(readTextChar(reader), -1);
  closeTextReader(reader);
  put("CRS.TXT", std::string(1 << 20, '\r'));
  reader = openTextReader("C:\\CRS.TXT");
  EXPECT_TRUE(readAll(reader) == std::string(1 << 20, '\r'));
  closeTextReader(reader);
}

TEST_F(SharedFileTest, TextReaderTableHoldsTwentyReaders) {
  put("ONE.TXT", "1");
  TEXTREADER* readers[20];
  for (auto& r : readers) ASSERT_NE(r = openTextReader("C:\\ONE.TXT"), nullptr);
  EXPECT_EQ(openTextReader("C:\\ONE.TXT"), nullptr);
  closeTextReader(readers[7]);
  TEXTREADER* again = openTextReader("C:\\ONE.TXT");
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(openTextReader("C:\\MISSING.TXT"), nullptr);
  // Frees the entries still in use, so the pointers in readers must not be used or closed after
  // this.
  closeAllTextReaders();
  EXPECT_NE(again = openTextReader("C:\\ONE.TXT"), nullptr);
  closeTextReader(again);
}

TEST_F(SharedFileTest, LineReaderKeepsTheLineFeedAndSplitsLongLines) {
  put("LINES.TXT", "abcdef\r\nxy");
  TEXTREADER* reader = openTextReader("C:\\LINES.TXT");
  char line[5];
  EXPECT_STREQ(readTextLine(line, sizeof line, reader), "abcd");
  EXPECT_STREQ(readTextLine(line, sizeof line, reader), "ef\n");
  EXPECT_STREQ(readTextLine(line, sizeof line, reader), "xy");
  EXPECT_EQ(readTextLine(line, sizeof line, reader), nullptr);
  closeTextReader(reader);
}

TEST_F(SharedFileTest, KeepLockIsClearedByEveryWrite) {
  DOSFILE* f = dosFopen("C:\\KEEP.DAT", "w+b");
  // A write clears the flag even while shareLoaded is 0. With shareLoaded set, the flag makes the
  // read leave its range locked, so that a record can be read, changed and written back with no
  // gap for another program.
  sharedFiles.keepLock = 1;
  EXPECT_EQ(lockedWrite("ab", 2, 1, f), 1);
  EXPECT_EQ(sharedFiles.keepLock, 0);
  sharedFiles.shareLoaded = 1;
  sharedFiles.keepLock = 1;
  dosFseek(f, 0, SEEK_SET);
  char two[2];
  EXPECT_EQ(lockedRead(two, 2, 1, f), 1);
  dosFseek(f, 0, SEEK_SET);
  EXPECT_EQ(lockedWrite("cd", 2, 1, f), 1);
  EXPECT_EQ(sharedFiles.keepLock, 0);
  // The read's lock was the one the write released.
  EXPECT_EQ(dosLock(dosFileno(f), 0, 2), DOS_OK);
  dosFclose(f);
  EXPECT_EQ(get("KEEP.DAT"), "cd");
}

TEST_F(SharedFileTest, EmptyTransfersAndEmptyFilesTakeNoLock) {
  put("EMPTY.DAT", "");
  put("FULL.DAT", std::string("data\0more", 9));
  sharedFiles.shareLoaded = 1;
  pid_t holder = 0;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The locks are held by a child process, so that they conflict with this one. The byte in the
  // pipe says that both are in place; the child then pauses, because its locks would go with it.
  if ((holder = fork()) == 0) {
    DOSFILE* mine = dosFsopen("C:\\FULL.DAT", "r+b", SH_DENYNO);
    dosLock(dosFileno(mine), 0, 9);
    DOSFILE* empty = dosFsopen("C:\\EMPTY.DAT", "r+b", SH_DENYNO);
    dosLock(dosFileno(empty), 0, 100);
    [[maybe_unused]] auto n = write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  uint64_t before = machine.clock->now();
  DOSFILE* full = dosFopen("C:\\FULL.DAT", "r+b");
  DOSFILE* empty = dosFopen("C:\\EMPTY.DAT", "r+b");
  // A count or size of zero moves nothing, and an empty file has nothing to lock, so these calls
  // return at once although the child has locked both ranges.
  EXPECT_EQ(lockedRead(&byte, 1, 0, full), 0);
  EXPECT_EQ(lockedWrite(&byte, 0, 5, full), 0);
  EXPECT_EQ(lockedGetc(empty), -1);
  EXPECT_EQ(machine.clock->now(), before) << "nothing waited for a lock";
  EXPECT_EQ(lockedGetc(full), -1) << "the whole file is locked elsewhere";
  char text[20] = "x";
  EXPECT_EQ(lockedReadString(text, 10, full), text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(lockedPuts("no", full), -1);
  EXPECT_EQ(lockedPrintf(full, "%d", 1), -1);
  EXPECT_EQ(lockedGets(text, 10, full), nullptr);
  EXPECT_EQ(lockedPutc('c', full), -1);
  EXPECT_EQ(machine.clock->now() - before, 6u * 59u * 1000u);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  // The result points to the terminating zero, here after four characters. The failed calls left
  // the position at byte 0. This read also takes the file's zero byte, so the next one starts at
  // the m. The maximum leaves out the terminating zero: with 2, text needs three bytes.
  EXPECT_EQ(lockedReadString(text, 10, full), text + 4);
  EXPECT_STREQ(text, "data");
  EXPECT_EQ(lockedReadString(text, 2, full), text + 2) << "stops at the maximum length";
  EXPECT_STREQ(text, "mo");
  EXPECT_EQ(lockedReadString(text, 10, full), text + 2) << "stops at the end of the file";
  EXPECT_STREQ(text, "re");
  dosFclose(full);
  dosFclose(empty);
}

TEST_F(SharedFileTest, CopyFileKeepsTheSourcesDateAndTime) {
  std::string bytes(40000, 'q');
  bytes[16383] = 'a';
  bytes[39999] = 'z';
  put("SOURCE.DAT", bytes);
  DOSFILE* source = dosFopen("C:\\SOURCE.DAT", "r+b");
  // DOS packs years since 1980, month and day into one word, and hours, minutes and two-second
  // units into the other: half past eight is 8 * 2048 + 30 * 32 = 17344.
  uint16_t date = (uint16_t(1995 - 1980) << 9) | (3 << 5) | 9, time = (8 << 11) | (30 << 5);
  dosSetFTime(dosFileno(source), date, time);
  dosFclose(source);
  sharedFiles.shareLoaded = 1;
  copyFile("C:\\SOURCE.DAT", "C:\\COPY.DAT");
  EXPECT_EQ(get("COPY.DAT"), bytes);
  DOSFILE* copy = dosFopen("C:\\COPY.DAT", "rb");
  uint16_t gotDate = 0, gotTime = 0;
  dosGetFTime(dosFileno(copy), &gotDate, &gotTime);
  EXPECT_EQ(gotDate, date);
  EXPECT_EQ(gotTime, time);
  dosFclose(copy);
  copyFile("C:\\NOSUCH.DAT", "C:\\COPY2.DAT");
  EXPECT_FALSE(dosExists("C:\\COPY2.DAT"));
}

// A write the disk refuses is a failed write, with or without SHARE.
TEST_F(SharedFileTest, AWriteTheDiskRefusesFails) {
  for (int16_t share : {0, 1}) {
    sharedFiles.shareLoaded = share;
    DOSFILE* f = openShared("C:\\FULL.DAT", "w+b", SH_DENYNO);
    ASSERT_NE(f, nullptr);
    const std::string block(300, 'b');
    {
      // The limit lasts to the end of this block. The first write ends at byte 100; the second
      // would end at 250, past 200, and so counts as no item written.
      bbsdata_test::FileSizeLimit disk(200);
      EXPECT_EQ(lockedWrite(block.data(), 100, 1, f), 1) << "within the room left";
      EXPECT_EQ(lockedWrite(block.data(), 150, 1, f), 0) << share;
      EXPECT_EQ(lockedPuts("more", f), -1);
      EXPECT_EQ(lockedPutc('x', f), -1);
      EXPECT_EQ(lockedPrintf(f, "%d", 12345), -1);
    }
    dosFclose(f);
    f = openShared("C:\\FULL.DAT", "w+b", SH_DENYNO);
    EXPECT_EQ(lockedWrite(block.data(), 250, 1, f), 1) << "room again";
    dosFclose(f);
    EXPECT_EQ(get("FULL.DAT"), block.substr(0, 250));
  }
  sharedFiles.shareLoaded = 0;
}

}  // namespace
