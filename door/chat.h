// The two forms of chat behind chatMode.
#pragma once

#include <cstdint>

#include "door/saved_screen.h"

void splitChat(const SAVEDSCREEN& saved);
void lineChat(const SAVEDSCREEN& saved);

// Columns 1-79 of a row of the local screen, as text.
void screenRowText(int16_t row, char (&text)[80]);
