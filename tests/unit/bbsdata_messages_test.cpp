// Header searches of a message area and its companion files.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/messages.h"
#include "tests/unit/bbsdata_fixture.h"

namespace bbsdata_test {
namespace {

// Builds one 1024-byte header record, zero except for the number at offset 303 and the match value
// at 315, low byte first. The cast to unsigned makes the shifts plain bit moves for negative
// numbers: -5 is stored as FB FF FF FF.
std::string header(int32_t number, uint32_t match) {
  std::string h(1024, '\0');
  for (int i = 0; i < 4; ++i) {
    h[size_t(303 + i)] = char(uint32_t(number) >> (8 * i));
    h[size_t(315 + i)] = char(match >> (8 * i));
  }
  return h;
}

class Headers : public BbsDataTest {
 protected:
  // Replaces the area's header file and opens it, so the searches run on just these records. The
  // callers list the numbers in ascending order; equal ones may repeat.
  void areaOf(const std::vector<std::pair<int32_t, uint32_t>>& headers, uint16_t area = 1) {
    std::string bytes;
    for (auto [n, m] : headers) bytes += header(n, m);
    char name[32];
    std::snprintf(name, sizeof name, "MWORK/M%04u.HDR", unsigned(area));
    writeHost(name, bytes);
    ASSERT_NE(dataFiles.msgHdr.open(area), 0);
  }
};

// Results are record numbers counted from 1, and -1 means no match.
TEST_F(Headers, TenTwentyThirty) {
  areaOf({{10, 7}, {20, 8}, {30, 7}});
  EXPECT_EQ(dataFiles.msgHdr.findHeader(20), 2);
  EXPECT_EQ(int32_t(dataFiles.msgHdr.data.hdrNumber), 20);
  EXPECT_EQ(dataFiles.msgHdr.findHeader(25), -1);
  EXPECT_EQ(dataFiles.msgHdr.findHeader(10), 1);
  EXPECT_EQ(dataFiles.msgHdr.findHeader(30), 3);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(15), 2);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(25), 3);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(5), 1);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(31), -1);
  // From 15 on, the candidates are 20 and 30. Record 2 carries 8, so the search for 7 passes it
  // and ends at record 3.
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFromFor(7, 15), 3);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFromFor(8, 15), 2);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFromFor(7, 5), 1);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFromFor(9, 5), -1);
}

// Compared unsigned, -5 would be 0xFFFFFFFB, above 0x7FFFFFFF, and the file would no longer be in
// order.
TEST_F(Headers, NumbersCompareSigned) {
  areaOf({{-5, 0}, {0, 0}, {int32_t(0x7FFFFFFF), 0}});
  EXPECT_EQ(dataFiles.msgHdr.findHeader(-5), 1);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(-10), 1);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(1), 3);
}

TEST_F(Headers, SearchMeetsOneOfEqualNumbers) {
  areaOf({{10, 0}, {20, 0}, {20, 0}, {20, 0}, {30, 0}});
  // Records 2 to 4 all hold 20; 3 is the midpoint of 1 to 5.
  EXPECT_EQ(dataFiles.msgHdr.findHeader(20), 3);  // the middle, not the lowest
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(20), 3);
}

TEST_F(Headers, EmptyAndClosedFilesFindNothing) {
  areaOf({});
  EXPECT_EQ(dataFiles.msgHdr.findHeader(1), -1);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(1), -1);
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFromFor(0, 1), -1);
  dataFiles.msgHdr.close();
  EXPECT_EQ(dataFiles.msgHdr.findHeaderFrom(1), -1);
}

TEST_F(Headers, AreaNumberInFourOrMoreDigits) {
  areaOf({{1, 0}}, 7);
  EXPECT_STREQ(dataFiles.msgHdr.path, "C:\\BBS\\MWORK\\M0007.HDR");
  areaOf({{1, 0}}, 12345);
  EXPECT_STREQ(dataFiles.msgHdr.path, "C:\\BBS\\MWORK\\M12345.HDR");
}

TEST_F(Headers, MessageTextIsCreatedWhenMissingAndKeptOtherwise) {
  std::filesystem::remove(root / "MWORK" / "M0003.TXT");
  DOSFILE* text = openMessageText(3, "TXT");
  ASSERT_NE(text, nullptr);
  dosFputs("hello", text);
  dosFclose(text);
  // The text file must be closed before this: flushGuest covers only the data layer's own files,
  // not this stream.
  EXPECT_EQ(readHost("MWORK/M0003.TXT"), "hello");
  text = openMessageText(3, "TXT");
  ASSERT_NE(text, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(dosFread(buffer, 1, 5, text), 5u);
  EXPECT_STREQ(buffer, "hello");
  dosFclose(text);
}

std::string reported;
// Takes the place of the error hook and keeps the formatted message, cut at 255 characters, for
// the test to compare.
__attribute__((format(printf, 1, 2))) int recordReport(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  reported = text;
  return 0;
}

TEST_F(Headers, MessageTextInMissingDirectoryIsReported) {
  char saved[81];
  std::strcpy(saved, sharedFiles.mainDir);
  std::strcpy(sharedFiles.mainDir, "C:\\NOWHERE");
  DataFileErrorHook hook = sharedFiles.dataFileError;
  sharedFiles.dataFileError = recordReport;
  // EXPECT, not ASSERT: a failure must still reach the lines that restore the hook and mainDir,
  // which later tests share.
  EXPECT_EQ(openMessageText(3, "txt"), nullptr);
  sharedFiles.dataFileError = hook;
  std::strcpy(sharedFiles.mainDir, saved);
  // The extension keeps the case it was passed in.
  EXPECT_EQ(reported, "Unable to open: C:\\NOWHERE\\MWORK\\M0003.txt");
}

}  // namespace
}  // namespace bbsdata_test
