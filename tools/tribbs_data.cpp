// tribbs-data: a sysop's utility over the door's own TRIBBS data layer, on
// the same machine the door runs on.
#include "tools/tribbs_data.h"
#include "tools/tribbs_data_records.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "bbsdata/shared_file.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace {

// Runs one subcommand: main reads the leading options, looks up the next word in kCommands and
// calls the function found there. The same table feeds the help text and the usage lines, so a new
// command needs its entry here and its function. Wrong options and unknown commands end with exit
// code 2 before pc::boot(). After it main leaves through rtExit with the command's result, and an
// error raised by the data layer ends the process with 1.
const Command kCommands[] = {
    {"init", "MAINDIR NODEDIR [--node=N]",
     "set up a node: SYSDAT1.DAT, SYSDAT2.DAT naming MAINDIR, NODE.DAT (node N, else the next number)", initCommand},
    {"show", "NODEDIR", "the node's number, page bell and main directory", showCommand},
    {"pagebell", "NODEDIR on|off", "switch the node's page bell", pageBellCommand},
    {"user", "find MAINDIR NAME | add MAINDIR NAME NUMBER | add MAINDIR --from=FILE | rename MAINDIR OLD NEW",
     "look up a user (name index, then alias index), add new users to the name index (FILE: lines of NUMBER NAME, "
     "- for standard input), rename a user",
     userCommand},
    {"message", "record MAINDIR SENDER ADDRESSEE CONF", "count one message posted and one waiting", messageCommand},
    {"header", "find MAINDIR AREA NUMBER", "the record of message area AREA's header NUMBER", headerCommand},
    {"ring", "put|get MAINDIR NODE [TEXT]", "put text into, or take all from, a node's ring", ringCommand},
};

constexpr const char* kHelp =
    "usage: tribbs-data [--drive=X:DIR]... [--share=yes|no] COMMAND ARGUMENTS\n"
    "\n"
    "Directories are DOS paths on the door's machine: C: is / unless --drive\n"
    "maps it elsewhere (give the same --drive options as to rezadi), \\ and /\n"
    "both separate, and names match whatever their case. So /srv/bbs/tribbs and\n"
    "C:\\SRV\\BBS\\TRIBBS name the same directory. Files never exist twice:\n"
    "init keeps every file that is already there.\n"
    "init numbers the nodes in the order they are set up, from 1, unless\n"
    "--node=N gives the number; nodes set up later are numbered after the\n"
    "highest so far. The door looks for NODE.DAT in the main directory as\n"
    "well, so set up the main directory as a node of its own too\n"
    "(init MAINDIR MAINDIR): after the nodes, or with a --node of its own.\n"
    "\n"
    "commands:\n";

// The match is exact, case included; null means unknown, and both callers check for it.
const Command* findCommand(const char* name) {
  for (const Command& c : kCommands)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

void printHelp() {
  std::fputs(kHelp, stdout);
  for (const Command& c : kCommands) std::printf("  %s %s\n      %s\n", c.name, c.usage, c.help);
}

// main installs this as the data layer's error handler. It never returns, as rtExit ends the
// process, so the data layer does not carry on after the error. Text beyond 1023 characters is
// cut.
__attribute__((format(printf, 1, 2))) int reportDataError(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "tribbs-data: %s\n", message);
  rtExit(1);
}

}  // namespace

// Returns the code instead of exiting, so a command can end with return usage(argv[0]) and main
// passes the 2 to rtExit.
int usage(const char* name) {
  const Command* c = findCommand(name);
  std::fprintf(stderr, "usage: tribbs-data %s %s\n", name, c ? c->usage : "");
  return 2;
}

namespace {
// Put before the text of fail, not of reportDataError. It stays set until failureContext is called
// again, so a caller must clear it with an empty string.
std::string failurePrefix;
}

void failureContext(const std::string& prefix) { failurePrefix = prefix; }

// The result is always 1, for commands to return directly; helpers that return bool, such as
// takeDirectory, ignore it.
int fail(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "tribbs-data: %s%s\n", failurePrefix.c_str(), message);
  return 1;
}

int main(int argc, char** argv) {
  int i = 1;
  try {
    // Stops at the first word without --, so options after the command's name, such as --node=N,
    // are left for the command.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
      std::string arg = argv[i];
      if (arg == "--help") {
        printHelp();
        return 0;
      }
      if (arg.rfind("--drive=", 0) == 0) {
        std::string value = arg.substr(8);
        if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0])))
          throw host::UsageError("--drive takes X:DIR, not '" + value + "'");
        pc::setDrive(value[0], value.substr(2));
      } else if (arg == "--share=yes" || arg == "--share=no") {
        pc::options().share = arg == "--share=yes";
      } else {
        throw host::UsageError("unknown option: " + arg);
      }
    }
    // Past this check argv[i] is a real word, which findCommand needs.
    if (i == argc) throw host::UsageError("no command given (see --help)");
    pc::setClock(host::makeRealClock());
    pc::setConsole(host::makeConsole("none"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tribbs-data: %s\n", e.what());
    return 2;
  }
  const Command* command = findCommand(argv[i]);
  if (!command) {
    std::fprintf(stderr, "tribbs-data: unknown command: %s (see --help)\n", argv[i]);
    return 2;
  }
  pc::boot();
  // Has to be set before the command runs, so that errors from its first file access are reported
  // here.
  sharedFiles.dataFileError = reportDataError;
  // Shifts the arguments so that argv[0] is the command: in tribbs-data --share=no show DIR, i is
  // 2 and argc 4, and showCommand gets an argc of 2.
  int code = command->run(argc - i, argv + i);
  rtExit(code);
}
