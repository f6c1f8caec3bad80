/*
 * Delivers one key from the local keyboard, the emulator or the caller's line, looked at in that
 * order. While none is ready, getKey lets the emulator idle, gives up its time slice, and ends the
 * program on a lost carrier, an expired time limit or a long silence. All times come from the DOS
 * clock and the start time in the session record.
 */
#include "comm/comm.h"
#include "door/console.h"
#include "door/session.h"
#include "pc/dosfile.h"
#include "pc/runtime.h"
#include "screen/multitasker.h"
#include "screen/screen.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kInactivityPeriod = 60;
constexpr int16_t kInactivityPeriods = 3;

int32_t secondsOfDay() {
  DOSTIME t;
  dosGetTime(&t);
  return int32_t(t.hour) * 3600 + int32_t(t.minute) * 60 + t.second;
}

[[noreturn]] void expire(const char* message) {
  setColor(14, 0);
  outPrintf("%s", message);
  delay(1000);
  rtExit(0);
}

bool inputWaiting() { return kbdHit() || session.emulator->keyReady() || (remoteCaller() && comCharReady()); }

}  // namespace

int16_t minutesOn() {
  int32_t now = secondsOfDay();
  int32_t start = int32_t(session.startHour) * 3600 + int32_t(session.startMinute) * 60 + session.startSecond;
  // The clock restarts at midnight: a start at 23:50:00 is 85800 and 00:10:00 is 600 + 86400 =
  // 87000, which gives 20 minutes. One midnight is covered, not two.
  if (now < start) now += kSecondsPerDay;
  return int16_t((now - start) / 60);
}

int16_t timeLeft() { return int16_t(session.timeLimit - minutesOn()); }

void endOnLostCarrier() {
  if (remoteCaller() && !comCarrier()) rtExit(0);
}

int16_t getKey() {
  EMULATORCLASS& emulator = *session.emulator;
  emulator.inputBegin();
  for (;;) {
    int32_t mark = secondsOfDay();
    drawStatusLine();
    endOnLostCarrier();
    int16_t expired = 0;

    while (!inputWaiting()) {
      endOnLostCarrier();
      emulator.idle();
      int32_t now = secondsOfDay();
      if (now < mark) now += kSecondsPerDay;
      if (now - mark > kInactivityPeriod) {
        drawStatusLine();
        mark = secondsOfDay();
        // Each silence of more than 60 seconds counts once and restarts the mark; the third ends
        // the program.
        if (++expired == kInactivityPeriods) expire("\nKeyboard input time has expired!\n");
      }
      if (timeLeft() < 1) expire("\nSorry, your time has expired!\n");
      mtRelease();
    }

    if (kbdHit()) {
      // A key the sysop functions used is gone: no button may take it too.
      int16_t k = sysopKey();
      // A key that is used up starts a fresh wait, with the mark and the silence count reset;
      // inputBegin stays in force, so inputEnd is not called yet.
      if (k == 0 || emulator.filterKey(k) == -1) continue;
      emulator.inputEnd();
      return k;
    }
    if (emulator.keyReady()) {
      emulator.inputEnd();
      return emulator.readKey();
    }
    emulator.inputEnd();
    return comReadChar();
  }
}
