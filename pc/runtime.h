// The C run-time library as the door uses it: program end with an exit list,
// the millisecond clock and delay, the speaker, and console (CON) I/O.
#pragma once

#include <cstdint>

// Ends the program: runs the exit routines in reverse order of registration,
// flushes every line and restores the sysop's console.
[[noreturn]] void rtExit(int code);
int rtAtExit(void (*routine)());

// Milliseconds. The clock only ever moves forward.
void delay(unsigned ms);
uint32_t rtClockMs();

// PC speaker through PIT channel 2 and port 61h.
void sound(unsigned hz);
void nosound();

// DOS console (CON): drawn on the local screen through the BIOS teletype,
// never sent to the caller's line. BEL beeps the speaker.
void conPutc(int c);
void conPuts(const char* text);  // no newline added
int conPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Line input from the BIOS keyboard with echo; at most size-1 characters are
// kept, the newline is not stored. Returns buffer.
char* conGets(char* buffer, int size);
