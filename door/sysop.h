// The sysop's own functions behind the function keys.
#pragma once

#include <cstdint>

extern int16_t inChat;

void toggleStatusPage();
void chatMode();
void dosShell();
void chatScrollWindow(int16_t color);
// text: the row's columns 1-79. Returns the text to carry to the next row.
const char* chatWrapWord(const char* text, int16_t key);
void lineChatWrap(int16_t key);
