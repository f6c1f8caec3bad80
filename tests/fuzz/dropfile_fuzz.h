// The harness the drop-file fuzz targets share: the input becomes the drop
// file(s) in C:\FUZZ\, the reader runs, and a fatal end is caught instead of
// ending the process. A reader may only leave fields of at most 80
// characters, or end with one of its own messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/dropfile_fields.h"
#include "door/session.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace dropfile_fuzz {

struct ProgramEnd {};

inline sim::Machine& machine() {
  static sim::Machine m = [] {
    sim::Machine booted = sim::bootMachine();
    std::filesystem::create_directory(std::filesystem::path(booted.cDrive) / "FUZZ");
    pc::setProcessExit([](int code) {
      if (code != 1) std::abort();
      throw ProgramEnd{};
    });
    return booted;
  }();
  return m;
}

inline void writeDropFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(std::filesystem::path(machine().cDrive) / "FUZZ" / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline void checkField(const char* field) {
  if (strnlen(field, 81) > 80) std::abort();
}

inline void checkMessage(const std::string& shown, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    std::string name = "C:\\FUZZ\\" + f;
    if (shown == "\xFE ERROR: " + name + " not found!\a\a\n" || shown == "\xFE ERROR opening file: " + name + "!\a\a\n" ||
        shown == "\xFE Error reading file: " + name + "!\n\a\a")
      return;
  }
  std::fprintf(stderr, "unexpected console text: %s\n", shown.c_str());
  std::abort();
}

// Runs the reader on the files already written; files are the names its
// messages may quote.
inline void runReader(void (*reader)(), const std::vector<std::string>& files) {
  sim::Machine& m = machine();
  session = SESSIONDATA{};
  std::strcpy(session.dropPath, "C:\\FUZZ\\");
  pc::conTranscriptClear();
  m.console->closedTranscript.clear();
  try {
    reader();
  } catch (const ProgramEnd&) {
    closeDropFile();
    checkMessage(m.console->closedTranscript, files);
    return;
  }
  for (const char* field : {session.userName, session.alias, session.location, session.phone})
    checkField(field);
}

}  // namespace dropfile_fuzz
