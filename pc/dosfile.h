// DOS files, directories, date and time, environment and the command
// interpreter. Paths are DOS paths: drive letters map to host directories,
// "\" and "/" both separate, components match case-insensitively.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// DOS error codes returned by the handle calls.
enum : int {
  DOS_OK = 0,
  DOS_INVALID_FUNCTION = 1,  // locks while SHARE is not loaded
  DOS_FILE_NOT_FOUND = 2,
  DOS_PATH_NOT_FOUND = 3,
  DOS_TOO_MANY_OPEN = 4,
  DOS_ACCESS_DENIED = 5,
  DOS_INVALID_HANDLE = 6,
  DOS_INVALID_ACCESS = 12,  // a mode dosFopen does not know
  DOS_INVALID_DRIVE = 15,
  DOS_SHARING_VIOLATION = 0x20,
  DOS_LOCK_VIOLATION = 0x21,
};

// Sharing modes (int 21h 3Dh, bits 4-6).
enum : int {
  SH_COMPAT = 0x00,
  SH_DENYRW = 0x10,
  SH_DENYWR = 0x20,
  SH_DENYRD = 0x30,
  SH_DENYNO = 0x40,
};

// ---- Buffered streams (the run-time's FILE) ----
// What dosFgetc reads without a call, as the run-time's getc macro does: the
// bytes read ahead, [next, end) not yet handed out, and the mode. The rest
// of a stream is the run-time's own.
struct DOSFILE {
  static constexpr uint8_t kCtrlZ = 26;  // where text mode stops reading
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  bool text = false;
};

// mode as for fopen: "r", "w", "a", "r+", with "b" for binary; text mode folds
// CR LF to LF on input, writes LF as CR LF and stops at Ctrl-Z.
DOSFILE* dosFopen(const char* path, const char* mode);
// The share-aware open: the SH_ mode holds against every other open of the
// file, in this process or another (SH_COMPAT counts as SH_DENYNO).
DOSFILE* dosFsopen(const char* path, const char* mode, int share);
int dosFclose(DOSFILE* f);
// The DOS error of the last failed dosFopen/dosFsopen (DOS_OK after success).
int dosLastError();

size_t dosFread(void* buffer, size_t size, size_t count, DOSFILE* f);
size_t dosFwrite(const void* buffer, size_t size, size_t count, DOSFILE* f);
// The rest of dosFgetc: text mode's CR LF and Ctrl-Z, refills, errors.
int dosFgetcSlow(DOSFILE* f);
// A read-ahead byte that text mode leaves as it is costs a compare.
inline int dosFgetc(DOSFILE* f) {
  if (f->next < f->end) [[likely]] {
    uint8_t c = *f->next;
    if (!f->text || (c != '\r' && c != DOSFILE::kCtrlZ)) [[likely]] {
      ++f->next;
      return c;
    }
  }
  return dosFgetcSlow(f);
}
int dosFputc(int c, DOSFILE* f);
char* dosFgets(char* buffer, int size, DOSFILE* f);
int dosFputs(const char* text, DOSFILE* f);
int dosFprintf(DOSFILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int dosVfprintf(DOSFILE* f, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
int dosFseek(DOSFILE* f, long offset, int whence);  // SEEK_SET, SEEK_CUR, SEEK_END
long dosFtell(DOSFILE* f);
int dosFflush(DOSFILE* f);
int dosFeof(DOSFILE* f);
int dosFerror(DOSFILE* f);
int dosFileno(DOSFILE* f);  // the DOS handle under the stream

// ---- Handles ----
// Byte-range locks (int 21h 5Ch): exclusive, held between processes, never
// waiting. A region overlapping a locked one is refused (DOS_LOCK_VIOLATION);
// only exactly a locked region can be unlocked. Closing the handle unlocks.
int dosLock(int handle, uint32_t offset, uint32_t length);
int dosUnlock(int handle, uint32_t offset, uint32_t length);
long dosFileLength(int handle);
// File date and time (int 21h 57h) in DOS packed form.
int dosGetFTime(int handle, uint16_t* date, uint16_t* time);
int dosSetFTime(int handle, uint16_t date, uint16_t time);

// ---- Files and directories (results are DOS errors, DOS_OK on success) ----
int dosExists(const char* path);  // 1 if a file or directory exists there
int dosRemove(const char* path);
int dosRename(const char* from, const char* to);
int dosMkdir(const char* path);
int dosChdir(const char* path);  // also changes the drive when the path names one
int dosGetDrive();               // 0 = A:
int dosSetDrive(int drive);      // 0 = A:; returns DOS error
// The current directory as "C:\PATH" (at most size-1 characters).
char* dosGetCwd(char* buffer, int size);

// ---- Date and time (the DOS clock, local time) ----
struct DOSTIME {
  uint8_t hour, minute, second, hundredths;
};
struct DOSDATE {
  uint16_t year;  // e.g. 2026
  uint8_t month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
};
void dosGetTime(DOSTIME* t);
void dosGetDate(DOSDATE* d);

// ---- Environment and the command interpreter ----
const char* dosGetenv(const char* name);  // COMSPEC and PATH are always set
// Runs a program as a child and waits for it. "COMMAND.COM" (or COMSPEC) is
// the machine's interpreter: with "/C command" it runs one command, "X:" or
// "CD path" (0, or 1 when the drive or directory is not there; CD keeps the
// current drive); with no arguments it opens the sysop's shell on the
// console, and the machine's drive and directory are as before afterwards.
// Anything else, and any other program, is -1: nothing runs on the host.
int dosSpawn(const char* program, const char* arguments);
int dosSystem(const char* command);  // COMSPEC /C command
