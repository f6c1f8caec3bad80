// The sysop's functions behind the function keys: the status page, chat and
// the DOS shell.
#pragma once

#include <cstdint>

#include "door/saved_screen.h"

// The sysop's side of the console.
struct SysopState {
  int16_t statusPage = 0;  // 0: the caller's details, 1: the key help
  int16_t inChat = 0;      // F10 starts no second chat inside one
};
extern SysopState sysop;

void chatMode();
void dosShell();

// The two forms of chat behind chatMode.
void splitChat(const SavedScreen& saved);
void lineChat(const SavedScreen& saved);
void chatScrollWindow(int16_t color);
// text: the row's columns 1-79. Returns the text to carry to the next row.
const char* chatWrapWord(const char (&text)[80], int16_t key);
void lineChatWrap(int16_t key);
// Columns 1-79 of a row of the local screen, as text.
void screenRowText(int16_t row, char (&text)[80]);
