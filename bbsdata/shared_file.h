// Shared access to the BBS's files: sharing modes with a timed open, record
// locks when SHARE is loaded, the error hook, a buffered text reader, a file
// copy and the small text helpers used on lines read from text files.
#pragma once

#include <cstdint>

#include "pc/dosfile.h"

// Every "Unable to open: %s" and "Possibly Corrupted Data File: %s" goes to
// the hook.
using DataFileErrorHook = int (*)(const char* format, ...);
// The default hook: the message on the console (CON) as it is, exit code 1.
[[noreturn]] int reportAndExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the BBS's files are and how the layer shares them with the other
// nodes, one copy for the program.
struct SharedFileState {
  // Bases of every BBS path: the main directory holds SYSDAT1.DAT and MWORK,
  // the node directory SYSDAT2.DAT, NODE.DAT and NWORK.
  char mainDir[81] = "";
  char nodeDir[81] = "";
  int16_t shareLoaded = 0;  // set by detectShare; no lock is taken while 0
  // Read-modify-write: while 1, lockedRead keeps its lock and lockedWrite
  // takes none; lockedWrite always clears it.
  int16_t keepLock = 0;
  // Attempts of an open or a lock, and the pause after each refusal. The
  // door keeps 60 and one second; tests shorten them.
  int16_t retryCount = 60;
  uint16_t retryWaitMs = 1000;
  DataFileErrorHook dataFileError = reportAndExit;
};
extern SharedFileState sharedFiles;

void detectShare();
// dir, a backslash unless dir already ends in one, then name. A result that
// would not fit in 80 characters leaves out empty: it names no file.
char* joinPath(char (&out)[81], const char* dir, const char* name);
int16_t pathExists(const char* path);
int32_t fileLength(DOSFILE* stream);  // the position is kept
// Up to retryCount attempts; a missing file or directory fails at once.
DOSFILE* openShared(const char* path, const char* mode, int share);

// Transfers that lock exactly the bytes they touch, from the current position.
uint16_t lockedRead(void* destination, uint16_t size, uint16_t count, DOSFILE* stream);
uint16_t lockedWrite(const void* source, uint16_t size, uint16_t count, DOSFILE* stream);

// One stream call under a lock of the whole file (an empty file is not locked).
int lockedGetc(DOSFILE* stream);
int lockedPutc(int c, DOSFILE* stream);
char* lockedGets(char* buffer, int size, DOSFILE* stream);
int lockedPuts(const char* text, DOSFILE* stream);
int lockedPrintf(DOSFILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reads a NUL-terminated text of at most maxLength characters (buffer holds
// maxLength + 1); stops at the end of the file. Returns the terminating NUL.
char* lockedReadString(char* buffer, uint16_t maxLength, DOSFILE* stream);

// Buffered text reader: CR LF reads as LF, Ctrl-Z ends the file.
struct TEXTREADER {
  DOSFILE* stream;
  uint8_t* buffer;  // 4096 bytes
  uint8_t* cursor;
  uint16_t remaining;
  int32_t consumed;
  int32_t length;
  int32_t pendingCRs;  // CRs of a run not ending in LF, read but not yet handed out
};
TEXTREADER* openTextReader(const char* path);
int readTextChar(TEXTREADER* reader);  // 0-255, or -1 at the end
char* readTextLine(char* buffer, int size, TEXTREADER* reader);  // keeps the LF
void closeTextReader(TEXTREADER* reader);
void closeAllTextReaders();

// Copies with the source's date and time; fails silently.
void copyFile(const char* from, const char* to);

char* stripNewline(char* text);
char* trimSpaces(char* text);
char* capitalizeWords(char* text);
// Clears bit positions first .. length * 8 - 1 (bit k is bit k % 8 of byte k / 8).
void clearBits(uint8_t* bytes, int16_t first, int16_t length);
