// The conversions the drop-file readers share, and the one drop file open
// at a time.
#pragma once

#include <cstdint>

#include "pc/dosfile.h"

// Numbers are start-up's lineNumber (door/startup.h); this one starts after
// the first three characters (COM2: gives 2), 0 for a line shorter than that.
int32_t dropNumberAt4(const char* text);
// 1 when the text equals word exactly, letter case counting.
int16_t dropFlag(const char* text, const char* word);
// Sets the field to 1 when the text equals word; leaves it otherwise.
void dropSetFlag(int16_t& field, const char* text, const char* word);

// Makes dropPath + name the current file name, tests it exists and opens it
// ("rt" or "rb"); the not-found and opening messages end the program.
void openDropFile(const char* name, const char* mode);
// Line n of the open text drop file (1-based, ascending): earlier lines are
// read and dropped. A missing line ends the program with the reading error.
const char* dropLine(int16_t n);
// Reads length bytes from the open binary drop file at offset; a short
// block ends the program with the reading error.
void dropBlock(uint8_t* block, long offset, long length);
// Closes the open drop file, if any.
void closeDropFile();

// A fixed-width text field of a binary block, up to a zero byte, trimmed.
void dropBlockText(char (&field)[81], const uint8_t* block, int offset, int width);
