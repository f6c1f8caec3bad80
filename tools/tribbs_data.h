// tribbs-data: one command table, one file per group of subcommands.
#pragma once

#include <string>

struct Command {
  const char* name;
  const char* usage;  // the arguments after the name
  const char* help;   // one line
  int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

// A usage error for the command: prints its usage, exit code 2.
int usage(const char* name);
// A failure: "tribbs-data: text" on standard error, exit code 1.
int fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where the failures that follow come from, put before their text (such as
// "FILE:LINE: "); empty for none.
void failureContext(const std::string& prefix);

// tribbs_data_dirs.cpp
bool isDirectory(const char* path);
// Takes a directory argument (a DOS path of at most 80 characters that names
// a directory) into mainDir or nodeDir; reports and returns false otherwise.
bool takeDirectory(char (&into)[81], const char* path);

// tribbs_data_node.cpp
int initCommand(int argc, char** argv);
int showCommand(int argc, char** argv);
int pageBellCommand(int argc, char** argv);
