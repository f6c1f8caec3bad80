// tribbs-data commands over the user files, message headers and node rings.
#pragma once

// tribbs_data_user.cpp
int userCommand(int argc, char** argv);
// tribbs_data_message.cpp
int messageCommand(int argc, char** argv);
int headerCommand(int argc, char** argv);
// tribbs_data_ring.cpp
int ringCommand(int argc, char** argv);

// A decimal number within [low, high] from a command argument.
bool argumentNumber(const char* text, long low, long high, long& value);
// MAINDIR\MWORK\name exists; a failure naming it otherwise.
bool mworkFileThere(const char* name);
