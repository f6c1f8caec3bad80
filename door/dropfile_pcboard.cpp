// PCB: PCBOARD.SYS and the caller's record in USERS.
#include <cstdint>

#include "door/dropfile_fields.h"
#include "door/dropfiles.h"
#include "door/session.h"
#include "door/startup.h"

namespace {

constexpr long kSysSize = 128;
constexpr long kUserSize = 400;
constexpr int kUserRecordOffset = 23;  // 16-bit record number in USERS, 0 = first

// Low byte first: 0x34, 0x12 gives 0x1234. Values from 0x8000 up come out negative, so the record
// number is cast back to unsigned.
int16_t word(const uint8_t* block, int offset) { return int16_t(block[offset] | block[offset + 1] << 8); }

}  // namespace

void readPcboard() {
  uint8_t sys[kSysSize];
  openDropFile("PCBOARD.SYS", "rb");
  dropBlock(sys, 0, kSysSize);
  // The readers share one open file, so this one must be closed before USERS is opened, or its
  // handle would be lost.
  closeDropFile();

  // The caller's own record, not simply the first one.
  uint16_t record = uint16_t(word(sys, kUserRecordOffset));
  // The cast makes the product a long: record 200 gives 199 * 400 = 79600, more than 16 bits hold.
  long offset = record == 0 ? 0 : long(record - 1) * kUserSize;
  uint8_t user[kUserSize];
  openDropFile("USERS", "rb");
  dropBlock(user, offset, kUserSize);
  closeDropFile();

  session.ansi = sys[11] == 'Y' ? 1 : 0;
  char speed[81];
  dropBlockText(speed, sys, 18, 5);
  session.baudRate = lineNumber(speed);
  dropBlockText(session.userName, sys, 84, 25);
  session.timeLimit = word(sys, 109);
  session.nodeNumber = int8_t(sys[111]);
  // The port is an ASCII digit: '2' gives 2.
  session.comPort = int16_t(sys[125] - '0');

  dropBlockText(session.location, user, 25, 24);
  dropBlockText(session.phone, user, 61, 13);
  session.securityLevel = user[107];
  setField(session.alias, session.userName);
}
