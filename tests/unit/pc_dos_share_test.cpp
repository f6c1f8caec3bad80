/*
 * Checks file sharing: the deny modes given at open, region locks, and the interrupt calls that
 * reach the same functions. Conflicts are provoked between two handles of one machine and between
 * a parent and a forked child, since both must see the same rules. All tests use one 8192-byte
 * file, and each closes its handles so that no deny mode or lock is left for the next.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace {

class DosShareTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine = sim::bootMachine();
    std::ofstream(machine.cDrive + "/SHARED.DAT", std::ios::binary) << std::string(8192, 'x');
  }
  // The options belong to the process, so the test that switches sharing off would otherwise
  // change the tests after it.
  void TearDown() override { pc::options().share = true; }
  static sim::Machine machine;
};
sim::Machine DosShareTest::machine;

// Runs body in a child process; its result comes back as the exit code.
int inChild(const std::function<int()>& body) {
  // _exit() ends the child without running the test framework's or the parent's exit handlers a
  // second time. Only the low eight bits of the result survive, so body must return 0 to 255; -1
  // means the child did not exit normally.
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int openError(const char* mode, int share) {
  DOSFILE* f = dosFsopen("C:\\SHARED.DAT", mode, share);
  // Read before the close, which may set an error of its own. A successful open leaves DOS_OK
  // here.
  int error = dosLastError();
  if (f) dosFclose(f);
  return error;
}

// A conflict counts in both directions: the new open may want what the holder denies, or deny what
// the holder already has. In the second row the holder denies writing and "r+b" wants to write; in
// the fifth the holder can write and the newcomer denies it. "ab" only writes, so it passes a
// holder that denies reading.
TEST_F(DosShareTest, DenyModesHoldBetweenThisMachinesOwnOpens) {
  struct Case {
    const char* heldMode;
    int heldShare;
    const char* mode;
    int share;
    int error;
  } cases[] = {
      {"rb", SH_DENYNO, "r+b", SH_DENYNO, DOS_OK},
      {"rb", SH_DENYWR, "r+b", SH_DENYNO, DOS_SHARING_VIOLATION},
      {"rb", SH_DENYWR, "rb", SH_DENYNO, DOS_OK},
      {"rb", SH_DENYRW, "rb", SH_DENYNO, DOS_SHARING_VIOLATION},
      {"r+b", SH_DENYNO, "rb", SH_DENYWR, DOS_SHARING_VIOLATION},
      {"rb", SH_DENYNO, "rb", SH_DENYRD, DOS_SHARING_VIOLATION},
      {"r+b", SH_DENYRD, "ab", SH_DENYNO, DOS_OK},
      {"ab", SH_DENYNO, "rb", SH_DENYWR, DOS_SHARING_VIOLATION},
  };
  for (const Case& k : cases) {
    DOSFILE* held = dosFsopen("C:\\SHARED.DAT", k.heldMode, k.heldShare);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(openError(k.mode, k.share), k.error) << k.heldMode << " " << k.heldShare << " / " << k.mode << " " << k.share;
    dosFclose(held);
    // The same open succeeds once the holder is gone, which proves the refusal came from the
    // holder and not from the mode itself.
    EXPECT_EQ(openError(k.mode, k.share), DOS_OK) << "released at close";
  }
}

TEST_F(DosShareTest, DenyModesHoldBetweenProcesses) {
  DOSFILE* held = dosFsopen("C:\\SHARED.DAT", "rb", SH_DENYWR);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(inChild([] { return openError("r+b", SH_DENYNO); }), DOS_SHARING_VIOLATION);
  EXPECT_EQ(inChild([] { return openError("rb", SH_DENYNO); }), DOS_OK);
  dosFclose(held);
  EXPECT_EQ(inChild([] { return openError("r+b", SH_DENYNO); }), DOS_OK);
}

// The first lock covers bytes 4096 to 8191. 8000 to 8009 lies inside it and 4000 to 4099 crosses
// its start, while 0 to 4095 only touches it and is free. Unlocking must repeat both offset and
// length; a part of the region is refused.
TEST_F(DosShareTest, LocksAreExclusiveAndUnlockOnlyTheirExactRegion) {
  DOSFILE* a = dosFsopen("C:\\SHARED.DAT", "r+b", SH_DENYNO);
  DOSFILE* b = dosFsopen("C:\\SHARED.DAT", "rb", SH_DENYNO);
  ASSERT_TRUE(a && b);
  int ha = dosFileno(a), hb = dosFileno(b);
  EXPECT_EQ(dosLock(ha, 4096, 4096), DOS_OK);
  EXPECT_EQ(dosLock(hb, 8000, 10), DOS_LOCK_VIOLATION);
  EXPECT_EQ(dosLock(ha, 4000, 100), DOS_LOCK_VIOLATION) << "overlaps the handle's own lock";
  EXPECT_EQ(dosLock(hb, 0, 4096), DOS_OK) << "the region before it is free";
  EXPECT_EQ(dosUnlock(ha, 4096, 100), DOS_LOCK_VIOLATION);
  EXPECT_EQ(dosUnlock(ha, 4096, 4096), DOS_OK);
  EXPECT_EQ(dosUnlock(ha, 4096, 4096), DOS_LOCK_VIOLATION);
  EXPECT_EQ(dosLock(hb, 8000, 10), DOS_OK);
  EXPECT_EQ(dosLock(ha, 0, 0), DOS_OK) << "an empty region guards nothing";
  dosFclose(b);
  // b held 0 to 4095 and 8000 to 8009; a lock over the whole file succeeds only if both went with
  // the handle.
  EXPECT_EQ(dosLock(ha, 0, 8192), DOS_OK) << "closing a handle releases its locks";
  EXPECT_EQ(dosLock(999, 0, 1), DOS_INVALID_HANDLE);
  dosFclose(a);
}

TEST_F(DosShareTest, LocksHoldBetweenProcesses) {
  DOSFILE* f = dosFsopen("C:\\SHARED.DAT", "rb", SH_DENYNO);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(dosLock(dosFileno(f), 100, 50), DOS_OK);
  auto tryLock = [](uint32_t offset, uint32_t length) {
    return inChild([=] {
      DOSFILE* mine = dosFsopen("C:\\SHARED.DAT", "r+b", SH_DENYNO);
      // 99 marks a failed open, so it cannot pass for the result of the lock.
      return mine ? dosLock(dosFileno(mine), offset, length) : 99;
    });
  };
  // 100 plus 50 covers bytes 100 to 149, so 149 is the last locked byte and 150 the first free
  // one.
  EXPECT_EQ(tryLock(149, 1), DOS_LOCK_VIOLATION);
  EXPECT_EQ(tryLock(150, 1), DOS_OK);
  ASSERT_EQ(dosUnlock(dosFileno(f), 100, 50), DOS_OK);
  EXPECT_EQ(tryLock(100, 50), DOS_OK);
  dosFclose(f);
}

TEST_F(DosShareTest, LocksAndFileTimesThroughInterrupt21h) {
  DOSFILE* a = dosFsopen("C:\\SHARED.DAT", "r+b", SH_DENYNO);
  DOSFILE* b = dosFsopen("C:\\SHARED.DAT", "r+b", SH_DENYNO);
  // For function 5Ch, CX:DX is the offset and SI:DI the length, high word first; AL is 0 to lock
  // and 1 to unlock. For 57h, AL 1 sets and AL 0 gets the file time in CX and date in DX.
  auto call = [](uint16_t ax, int handle, uint16_t cx, uint16_t dx, uint16_t si = 0, uint16_t di = 0) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = uint16_t(handle);
    r.x.cx = cx;
    r.x.dx = dx;
    r.x.si = si;
    r.x.di = di;
    intdos(&r, &r);
    return r;
  };
  EXPECT_EQ(call(0x5C00, dosFileno(a), 0x0001, 0x0000, 0, 0x1000).x.cflag, 0) << "65536, 4096 bytes";
  // Offset 0001:0800h is 67584, inside the locked 65536 to 69631. Both lie past the end of the
  // 8192-byte file, which locking allows.
  REGS refused = call(0x5C00, dosFileno(b), 0x0001, 0x0800, 0, 1);
  EXPECT_EQ(refused.x.cflag, 1);
  EXPECT_EQ(refused.x.ax, DOS_LOCK_VIOLATION);
  EXPECT_EQ(call(0x5C01, dosFileno(a), 0x0001, 0x0000, 0, 0x1000).x.cflag, 0);
  EXPECT_EQ(call(0x5C00, dosFileno(b), 0x0001, 0x0800, 0, 1).x.cflag, 0);
  // Packed DOS format: the date is years since 1980, month and day, here 3 February 2010, or
  // 3C43h. The time counts seconds in twos, so 3 means 04:05:06, or 20A3h.
  uint16_t date = (uint16_t(2010 - 1980) << 9) | (2 << 5) | 3, time = (4 << 11) | (5 << 5) | 3;
  EXPECT_EQ(call(0x5701, dosFileno(a), time, date).x.cflag, 0);
  // Read through the other handle, so the time must belong to the file and not to the handle that
  // set it.
  REGS got = call(0x5700, dosFileno(b), 0, 0);
  EXPECT_EQ(got.x.dx, date);
  EXPECT_EQ(got.x.cx, time);
  EXPECT_EQ(call(0x5700, 999, 0, 0).x.ax, DOS_INVALID_HANDLE);
  dosFclose(a);
  dosFclose(b);
}

TEST_F(DosShareTest, WithoutShareNothingIsDeniedOrLocked) {
  REGS regs{};
  regs.x.ax = 0x1000;
  int86(0x2F, &regs, &regs);
  EXPECT_EQ(regs.h.al, 0xFF);
  pc::options().share = false;
  // Loaded again because the first call overwrote AL with its answer: FFh for sharing present, 00h
  // for absent.
  regs.x.ax = 0x1000;
  int86(0x2F, &regs, &regs);
  EXPECT_EQ(regs.h.al, 0x00);
  DOSFILE* held = dosFsopen("C:\\SHARED.DAT", "rb", SH_DENYRW);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(openError("r+b", SH_DENYNO), DOS_OK);
  // Without sharing the lock function itself does not exist, so the error is invalid function and
  // not a lock violation.
  EXPECT_EQ(dosLock(dosFileno(held), 0, 1), DOS_INVALID_FUNCTION);
  dosFclose(held);
}

}  // namespace
