// Start-up's own services, shared with the drop-file readers.
#pragma once

#include <cstdint>

#include "pc/dosfile.h"

// What start-up keeps beside the session record, for itself and the
// drop-file readers.
struct StartupState {
  // The command line as startDoor received it.
  int argc = 0;
  char** argv = nullptr;
  // The file being read; the fatal messages quote it.
  char currentFile[256] = "";
};
extern StartupState startup;

void readConfig();
// Closes the configuration file if readConfig left it open (it ends the
// program on a missing line with the file still open).
void closeConfig();
void localLogon();
// firstName = userName up to its first space.
void cutFirstName();

// Next line of a start-up file: at most 255 characters, newline and the
// spaces around it removed. A missing line is fatal ("Error reading file").
char* readLine(DOSFILE* file);

// A decimal number at the start of a line: optional sign, then digits; 0 when
// the text does not start with one. Wraps at 32 bits.
int32_t lineNumber(const char* text);

// Fatal start-up lines: 0xFE, a space, the text, then bell, bell, newline;
// the program ends with exit code 1. Outside text only through %s.
[[noreturn]] void startupFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Error reading file: %s!" on the current file, ending newline, bell, bell.
[[noreturn]] void startupReadError();
