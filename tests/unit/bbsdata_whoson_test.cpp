// The byte ring of the who-is-on records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bbsdata/whoson.h"
#include "tests/unit/bbsdata_file_size_limit.h"
#include "tests/unit/bbsdata_fixture.h"

namespace bbsdata_test {
namespace {

// Exercises the 1024-byte ring inside a 4096-byte WHOSON.DAT record, comparing what the ring calls
// return with what the host then finds in the file. SetUp writes two records, marks the second
// with filler and opens the file; a test that needs other positions calls setRecord again first.
// Puts store at head, gets take from tail, and equal positions mean empty. A separate test on the
// plain fixture covers the doors list and the events file.
class Ring : public BbsDataTest {
 protected:
  // Two nodes; node 2's record starts with the given head and tail.
  void SetUp() override { setRecord(0, 0); }
  // Rewrites the whole file, so a second call discards whatever the ring held. The positions are
  // stored low byte first: 1023 becomes FF 03.
  void setRecord(uint16_t head, uint16_t tail) {
    std::string bytes(2 * 4096, '\0');
    for (size_t i = 0; i < 61; ++i) bytes[4096 + i] = 'n';  // node data, carried
    bytes[4096 + 1089] = char(head & 0xFF);
    bytes[4096 + 1090] = char(head >> 8);
    bytes[4096 + 1091] = char(tail & 0xFF);
    bytes[4096 + 1092] = char(tail >> 8);
    for (size_t i = 1093; i < 4096; ++i) bytes[4096 + i] = 'r';  // reserved, zeroed by writers
    writeHost("MWORK/WHOSON.DAT", bytes);
    // A failure here leaves only this helper; a test body that called it would carry on.
    ASSERT_NE(dataFiles.whosonDat.open(), 0);
  }
  // Nodes count from 1, so node 2 starts at byte 4096.
  std::string record(int node) { return readHost("MWORK/WHOSON.DAT").substr(size_t(node - 1) * 4096, 4096); }
  uint16_t word(int node, size_t offset) {
    std::string r = record(node);
    // Without the uint8_t casts a signed char of 0xFF would widen to -1 and overwrite the high
    // byte.
    return uint16_t(uint8_t(r[offset]) | uint8_t(r[offset + 1]) << 8);
  }
};

TEST_F(Ring, FreshRecordIsEmpty) {
  EXPECT_EQ(dataFiles.whosonDat.ringHasData(2), 0);
  std::string before = readHost("MWORK/WHOSON.DAT");
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), -1);
  EXPECT_TRUE(readHost("MWORK/WHOSON.DAT") == before);  // nothing written
}

TEST_F(Ring, TextComesBackInOrder) {
  EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, "abc"), 1);
  EXPECT_EQ(dataFiles.whosonDat.ringHasData(2), 1);
  EXPECT_EQ(dataFiles.whosonDat.ringHasData(1), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 'a');
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 'b');
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 'c');
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), -1);
  std::string r = record(2);
  EXPECT_EQ(r.substr(0, 61), std::string(61, 'n'));
  // 4096 - 1093 = 3003 bytes; the 'r' filler has become zeros, which shows that the record was
  // written back.
  EXPECT_EQ(r.substr(1093), std::string(3003, '\0'));
}

TEST_F(Ring, PutAtLastPositionWraps) {
  setRecord(1023, 1023);
  EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 0x41), 1);
  EXPECT_EQ(uint8_t(record(2)[61 + 1023]), 0x41);
  // The ring starts at byte 61 of the record, and head goes from 1023 to 0, not to 1024.
  EXPECT_EQ(word(2, 1089), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 0x41);
  EXPECT_EQ(word(2, 1091), 0);
}

TEST_F(Ring, ByteFFIsNotEmpty) {
  EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 0xFF), 1);
  // The result is wider than a byte, so a stored 0xFF comes back as 255 and stays distinct from
  // the -1 of an empty ring.
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 255);
  EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 0x00), 1);
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 0);
}

TEST_F(Ring, FullRingRefusesAndKeepsTheRecord) {
  // One slot stays unused, because filling it would make head equal tail, which reads as empty.
  setRecord(4, 5);  // head just behind tail: 1023 bytes unread
  std::string before = readHost("MWORK/WHOSON.DAT");
  EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 'x'), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, "x"), 0);
  EXPECT_TRUE(readHost("MWORK/WHOSON.DAT") == before);
  // Taking one byte makes room for exactly one.
  EXPECT_NE(dataFiles.whosonDat.ringGet(2), -1);
  // Tail is now 6 and head still 4, so one slot is free. Refusing "xy" must not store its 'x', or
  // the next put would fail.
  EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, "xy"), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 'x'), 1);
  EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 'y'), 0);
}

TEST_F(Ring, TextThatDoesNotFitIsRefusedWhole) {
  std::string text(1023, 'q');
  EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, text.c_str()), 1);
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 'q');
  EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, "ab"), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, "a"), 1);
}

TEST_F(Ring, PositionsOutsideTheRingStayInside) {
  // Positions count modulo 1024: 0xFFFF gives 1023 and 0x0400 gives 0, which is a full ring.
  setRecord(0xFFFF, 0x0400);  // read as 1023 and 0
  EXPECT_EQ(dataFiles.whosonDat.ringHasData(2), 1);
  // This 0 is a stored byte, since setRecord leaves the ring area zeroed.
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 0);  // ring[0]
  EXPECT_EQ(word(2, 1091), 1);
}

TEST_F(Ring, NodeWithoutRecordHasNothing) {
  EXPECT_EQ(dataFiles.whosonDat.ringHasData(3), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringGet(3), -1);
  EXPECT_EQ(dataFiles.whosonDat.ringPut(3, 'x'), 0);
  EXPECT_EQ(dataFiles.whosonDat.ringHasData(0), 0);
  // The refused put for node 3 must not lengthen the file.
  EXPECT_EQ(readHost("MWORK/WHOSON.DAT").size(), 2u * 4096);
}

}  // namespace
}  // namespace bbsdata_test

namespace bbsdata_test {
namespace {

// The node's doors list and events file live in its NWORK directory.
TEST_F(BbsDataTest, DoorsAndEventsOpenInNwork) {
  std::filesystem::create_directories(root / "NODE1" / "NWORK");
  ASSERT_NE(dataFiles.doorsTmp.open(), 0);
  EXPECT_STREQ(dataFiles.doorsTmp.path, "C:\\BBS\\NODE1\\NWORK\\DOORS.TMP");
  dataFiles.doorsTmp.data.bytes[41] = 0x5A;
  // Record 2 starts at byte 42, so the file reaches 84 bytes although record 1 was never written.
  ASSERT_NE(dataFiles.doorsTmp.write(2), 0);
  dataFiles.doorsTmp.close();
  EXPECT_EQ(readHost("NODE1/NWORK/DOORS.TMP").size(), 2u * 42);
  ASSERT_NE(dataFiles.eventsDat.open("events.dat"), 0);
  EXPECT_STREQ(dataFiles.eventsDat.path, "C:\\BBS\\NODE1\\NWORK\\EVENTS.DAT");
  ASSERT_NE(dataFiles.eventsDat.write(1), 0);
  dataFiles.eventsDat.close();
  EXPECT_EQ(readHost("NODE1/NWORK/EVENTS.DAT").size(), 256u);
}

TEST_F(Ring, ARingWriteTheDiskRefusesChangesNothing) {
  ASSERT_EQ(dataFiles.whosonDat.ringPutText(2, "ab"), 1);
  std::string before = readHost("MWORK/WHOSON.DAT");
  {
    // The limit lasts for this block only; the gets after it need to write again.
    FileSizeLimit disk(0);
    EXPECT_EQ(dataFiles.whosonDat.ringPutText(2, "cd"), kRingFailed);
    EXPECT_EQ(dataFiles.whosonDat.ringPut(2, 'c'), kRingFailed);
    // A get has to store the new tail, so it fails too and the 'a' stays unread.
    EXPECT_EQ(dataFiles.whosonDat.ringGet(2), kRingFailed);
  }
  EXPECT_TRUE(readHost("MWORK/WHOSON.DAT") == before);
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 'a');
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), 'b');
  EXPECT_EQ(dataFiles.whosonDat.ringGet(2), -1);
}

}  // namespace
}  // namespace bbsdata_test
