/*
 * Checks the DOS stream calls from both sides of the emulated C: drive. A test puts raw bytes into
 * a host file and reads them through a DOS path, or writes through a stream and compares the host
 * file's bytes. Streams are closed before the host file is compared, because written bytes may
 * still sit in the stream's buffer. The later tests look beneath the stream, at its DOS handle,
 * the Linux descriptors behind it and the host file's time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/dosfile.h"
#include "tests/support/sim.h"

namespace {

// One machine is booted for the whole suite, so files left by one test are still there for the
// next. Each test therefore uses file names of its own.
class DosStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { machine = sim::bootMachine(); }
  static void put(const std::string& name, const std::string& bytes) {
    sim::writeFile(machine.cDrive + "/" + name, bytes);
  }
  static std::string get(const std::string& name) { return sim::readFile(machine.cDrive + "/" + name); }
  static sim::Machine machine;
};
sim::Machine DosStreamTest::machine;

// The int keeps EOF apart from a byte of FFh. In text mode a Ctrl-Z ends the loop as well as the
// real end of the file.
std::string readAll(DOSFILE* f) {
  std::string s;
  for (int c; (c = dosFgetc(f)) != EOF;) s += char(c);
  return s;
}

TEST_F(DosStreamTest, TextModeFoldsLineEndsAndStopsAtCtrlZ) {
  // The literal is split because D is a hex digit and would otherwise join the \x1A escape.
  put("TEXT.TXT", std::string("A\r\nB\r\rC\n\x1A" "D", 10));
  DOSFILE* f = dosFopen("C:\\TEXT.TXT", "r");
  ASSERT_NE(f, nullptr);
  // Only a CR directly before an LF is dropped: the two CRs before C stay, and the D behind the
  // Ctrl-Z is not delivered.
  EXPECT_EQ(readAll(f), "A\nB\r\rC\n");
  EXPECT_TRUE(dosFeof(f));
  EXPECT_EQ(dosFgetc(f), EOF);
  dosFclose(f);
  f = dosFopen("C:\\TEXT.TXT", "rb");
  EXPECT_EQ(readAll(f), std::string("A\r\nB\r\rC\n\x1A" "D", 10));
  dosFclose(f);
}

// The read-ahead holds 4 KB: a CR LF pair split by its end still folds, and
// reads, tells and seeks mixed with single bytes see the same file.
TEST_F(DosStreamTest, BytesAcrossTheReadAheadBlocks) {
  // 4095 x's put the CR at offset 4095, the last byte of the first 4096, and its LF at 4096, the
  // first byte of the next block.
  std::string x(4095, 'x'), y(5000, 'y');
  put("LONG.TXT", x + "\r\n" + y + "\r\n");
  DOSFILE* f = dosFopen("C:\\LONG.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readAll(f), x + "\n" + y + "\n");
  dosFclose(f);

  f = dosFopen("C:\\LONG.TXT", "rb");
  for (int i = 0; i < 4000; ++i) dosFgetc(f);
  EXPECT_EQ(dosFtell(f), 4000);
  char block[200];
  ASSERT_EQ(dosFread(block, sizeof block, 1, f), 1u);
  // The read starts at 4000: offsets 4000 to 4094 are 95 x's, then come the CR and LF on either
  // side of the block's end.
  EXPECT_EQ(std::string(block, 97), std::string(95, 'x') + "\r\n");
  EXPECT_EQ(dosFtell(f), 4200);
  EXPECT_EQ(dosFgetc(f), 'y');
  ASSERT_EQ(dosFseek(f, 4095, SEEK_SET), 0);
  EXPECT_EQ(dosFgetc(f), '\r');
  dosFclose(f);
}

TEST_F(DosStreamTest, TextModeWritesCrLf) {
  DOSFILE* f = dosFopen("C:\\OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dosFputs("one\n", f), 0);
  // The result counts characters before translation: "two 2\n" is 6, although 7 bytes reach the
  // file.
  EXPECT_EQ(dosFprintf(f, "%s %d\n", "two", 2), 6);
  EXPECT_EQ(dosFputc('\n', f), '\n');
  dosFclose(f);
  EXPECT_EQ(get("OUT.TXT"), "one\r\ntwo 2\r\n\r\n");
  f = dosFopen("C:\\OUT.TXT", "a");
  dosFputs("three\n", f);
  dosFclose(f);
  EXPECT_EQ(get("OUT.TXT"), "one\r\ntwo 2\r\n\r\nthree\r\n");
}

TEST_F(DosStreamTest, LinesKeepTheirNewlineAndAreBounded) {
  put("LINES.TXT", "first line\r\nsecond\r\nlast");
  DOSFILE* f = dosFopen("C:\\LINES.TXT", "rt");
  // Room for seven characters and the terminator, so "second\n" just fits while "first line\n"
  // takes two calls.
  char line[8];
  EXPECT_STREQ(dosFgets(line, sizeof line, f), "first l");
  EXPECT_STREQ(dosFgets(line, sizeof line, f), "ine\n");
  EXPECT_STREQ(dosFgets(line, sizeof line, f), "second\n");
  EXPECT_STREQ(dosFgets(line, sizeof line, f), "last");
  EXPECT_EQ(dosFgets(line, sizeof line, f), nullptr);
  dosFclose(f);
}

TEST_F(DosStreamTest, BinaryRecordsWithSeekTellAndUpdate) {
  DOSFILE* f = dosFopen("C:\\RECORDS.DAT", "w+b");
  ASSERT_NE(f, nullptr);
  char block[100];
  for (int i = 0; i < 3; ++i) {
    std::memset(block, 'a' + i, sizeof block);
    EXPECT_EQ(dosFwrite(block, sizeof block, 1, f), 1u);
  }
  // The position includes bytes still buffered, whereas the length is asked of the handle and
  // grows only with the flush.
  EXPECT_EQ(dosFtell(f), 300);
  EXPECT_EQ(dosFileLength(dosFileno(f)), 0) << "still in the stream's buffer";
  EXPECT_EQ(dosFflush(f), 0);
  EXPECT_EQ(dosFileLength(dosFileno(f)), 300);
  ASSERT_EQ(dosFseek(f, 100, SEEK_SET), 0);
  EXPECT_EQ(dosFread(block, sizeof block, 1, f), 1u);
  EXPECT_EQ(block[99], 'b');
  EXPECT_EQ(dosFtell(f), 200);
  std::memset(block, 'z', 10);
  // From 200 this returns to offset 0. Moving between a read and a write is also what C requires
  // of update streams.
  ASSERT_EQ(dosFseek(f, -200, SEEK_CUR), 0);
  EXPECT_EQ(dosFwrite(block, 10, 1, f), 1u);
  ASSERT_EQ(dosFseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(dosFread(block, sizeof block, 1, f), 0u);
  EXPECT_TRUE(dosFeof(f));
  dosFclose(f);
  std::string bytes = get("RECORDS.DAT");
  EXPECT_EQ(bytes.substr(0, 11), "zzzzzzzzzza");
  EXPECT_EQ(bytes.size(), 300u);

  f = dosFopen("C:\\RECORDS.DAT", "a+b");
  ASSERT_EQ(dosFseek(f, 0, SEEK_SET), 0);
  EXPECT_EQ(dosFread(block, 5, 1, f), 1u);
  // The read left the position at 5, yet the three bytes land at 300, which makes the position
  // 303.
  EXPECT_EQ(dosFwrite("end", 3, 1, f), 1u) << "appended, wherever the stream was";
  EXPECT_EQ(dosFflush(f), 0);
  EXPECT_EQ(dosFtell(f), 303);
  ASSERT_EQ(dosFseek(f, 5, SEEK_SET), 0);
  EXPECT_EQ(dosFgetc(f), 'z');
  EXPECT_EQ(dosFtell(f), 6);
  dosFclose(f);
  EXPECT_EQ(get("RECORDS.DAT").substr(297), "cccend");
}

TEST_F(DosStreamTest, ModesAndTheirErrors) {
  EXPECT_EQ(dosFopen("C:\\MISSING.DAT", "rb"), nullptr);
  EXPECT_EQ(dosLastError(), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dosFopen("C:\\NODIR\\X.DAT", "wb"), nullptr);
  EXPECT_EQ(dosLastError(), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dosFopen("C:\\X.DAT", "q"), nullptr);
  EXPECT_EQ(dosLastError(), DOS_INVALID_ACCESS);
  put("RO.DAT", "x");
  DOSFILE* f = dosFopen("C:\\RO.DAT", "rb");
  ASSERT_NE(f, nullptr);
  // A successful open clears the error left by the refused mode.
  EXPECT_EQ(dosLastError(), DOS_OK);
  EXPECT_EQ(dosFputc('y', f), EOF);
  EXPECT_TRUE(dosFerror(f));
  dosFclose(f);
  EXPECT_EQ(get("RO.DAT"), "x");
}

TEST_F(DosStreamTest, DescriptorsCloseOnExec) {
  put("EXEC.DAT", "x");
  DOSFILE* f = dosFopen("C:\\EXEC.DAT", "rb");
  ASSERT_NE(f, nullptr);
  int handle = dosFileno(f);
  int closeOnExec = 0, descriptors = 0;
  for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string key;
    int flags = 0;
    while (info >> key)
      if (key == "flags:") info >> std::oct >> flags;
    // With an error code, an unreadable link gives an empty path instead of an exception, and the
    // name test then skips it.
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (target.filename() != "EXEC.DAT") continue;
    ++descriptors;
    if (flags & 02000000) ++closeOnExec;  // O_CLOEXEC
  }
  // Without this, finding no descriptor at all would pass the next check as 0 equal to 0.
  EXPECT_GE(descriptors, 1);
  EXPECT_EQ(closeOnExec, descriptors);
  // DOS reserves handles 0 to 4 for the standard devices.
  EXPECT_GE(handle, 5);
  dosFclose(f);
}

TEST_F(DosStreamTest, FileDateAndTimeAreTheHostModificationTime) {
  put("STAMP.DAT", "x");
  DOSFILE* f = dosFopen("C:\\STAMP.DAT", "r+b");
  ASSERT_NE(f, nullptr);
  // The date packs years since 1980, month and day; the time packs hours, minutes and two-second
  // units. 30 seconds is stored as 15, and an odd second would not survive the round trip.
  uint16_t date = (uint16_t(2001 - 1980) << 9) | (7 << 5) | 14, time = (13 << 11) | (45 << 5) | (30 / 2);
  ASSERT_EQ(dosSetFTime(dosFileno(f), date, time), DOS_OK);
  uint16_t gotDate = 0, gotTime = 0;
  ASSERT_EQ(dosGetFTime(dosFileno(f), &gotDate, &gotTime), DOS_OK);
  EXPECT_EQ(gotDate, date);
  EXPECT_EQ(gotTime, time);
  dosFclose(f);
  // Read after the close, so closing must not replace the stamp that was set.
  auto stamp = std::filesystem::last_write_time(machine.cDrive + "/STAMP.DAT");
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(stamp).time_since_epoch()).count();
  std::time_t t = std::time_t(seconds);
  std::tm local{};
  // DOS times carry no zone, so the host's time is compared as local time.
  localtime_r(&t, &local);
  EXPECT_EQ(local.tm_year + 1900, 2001);
  EXPECT_EQ(local.tm_hour, 13);
  EXPECT_EQ(local.tm_sec, 30);
  EXPECT_EQ(dosGetFTime(999, &gotDate, &gotTime), DOS_INVALID_HANDLE);
}

}  // namespace
