// The door configuration file from arbitrary bytes. The first byte chooses a
// LOCAL run (odd) or a drop-file run; the rest is C:\FUZZ\DOOR.CFG. No name is
// ever typed, so a local logon ends with its own message. readConfig may only
// return with fields of at most 80 characters, or end with a start-up message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "door/dropfile_fields.h"
#include "door/session.h"
#include "door/startup.h"
#include "pc/machine.h"
#include "tests/support/sim.h"

namespace {

struct ProgramEnd {};

sim::Machine& machine() {
  static sim::Machine m = [] {
    sim::Machine booted = sim::bootMachine();
    std::filesystem::create_directory(std::filesystem::path(booted.cDrive) / "FUZZ");
    booted.console->closeWhenDry();
    pc::setProcessExit([](int code) {
      if (code != 1) std::abort();
      throw ProgramEnd{};
    });
    return booted;
  }();
  return m;
}

bool knownMessage(const std::string& shown) {
  static const std::regex messages(
      "\xFE (ERROR: Unable to open file: C:\\\\FUZZ\\\\DOOR\\.CFG!\a\a\n"
      "|Error reading file: [^\n]*!\n\a\a"
      "|ERROR: Invalid Nonstandard IRQ!\a\a\n"
      "|ERROR: No name entered for the local logon!\a\a\n"
      "|Invalid BBS type [^a-z]*!\a\a\n"
      "|ERROR: [^\n]* not found!\a\a\n"
      "|ERROR opening file: [^\n]*!\a\a\n)",
      std::regex::extended);
  return std::regex_match(shown, messages);
}

// What the console showed, less the local logon's own lines.
std::string fatalLine(std::string shown) {
  for (const char* prompt : {"\xFE Local Logon\n", "\xFE Please enter your name: \n"})
    if (shown.rfind(prompt, 0) == 0) shown.erase(0, std::strlen(prompt));
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  sim::Machine& m = machine();
  std::ofstream(std::filesystem::path(m.cDrive) / "FUZZ" / "DOOR.CFG", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));

  session = SESSIONDATA{};
  char program[] = "REZADI.EXE", config[] = "c:\\fuzz\\door.cfg", local[] = "local";
  char* argv[] = {program, config, local, nullptr};
  startup.argc = (data[0] & 1) ? 3 : 2;
  startup.argv = argv;
  pc::conTranscriptClear();
  m.console->closedTranscript.clear();
  m.console->frames.clear();
  try {
    readConfig();
  } catch (const ProgramEnd&) {
    closeConfig();
    closeDropFile();
    std::string shown = fatalLine(m.console->closedTranscript);
    if (!knownMessage(shown)) {
      std::fprintf(stderr, "unexpected console text: %s\n", shown.c_str());
      std::abort();
    }
    return 0;
  }
  for (const char* field : {session.userName, session.alias, session.bbsName, session.sysopName, session.dropPath})
    if (strnlen(field, 81) > 80) std::abort();
  if (session.irq < 0 || session.irq > 15 || session.displayMode < 0 || session.displayMode > 2) std::abort();
  return 0;
}
