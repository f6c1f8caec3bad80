// The DOS clock, the environment and the command interpreter. COMMAND.COM is
// the machine's own: it changes drive and directory, and opens the sysop's
// shell on the console; it runs nothing else on the host.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos_path.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace {

constexpr const char* kComspec = "C:\\COMMAND.COM";

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isInterpreter(const std::string& program) {
  if (sameIgnoringCase(program, kComspec)) return true;
  size_t base = program.find_last_of("\\/:");
  return sameIgnoringCase(base == std::string::npos ? program : program.substr(base + 1), "COMMAND.COM");
}

// CD as COMMAND.COM does it: the named drive's directory changes, the
// current drive stays.
int changeDirectory(const std::string& path) {
  int drive = dosGetDrive();
  int result = dosChdir(path.c_str());
  dosSetDrive(drive);
  return result == DOS_OK ? 0 : 1;
}

int runCommand(const std::string& command) {
  if (command.size() == 2 && std::isalpha(static_cast<unsigned char>(command[0])) && command[1] == ':')
    return dosSetDrive(std::toupper(static_cast<unsigned char>(command[0])) - 'A') == DOS_OK ? 0 : 1;
  for (const char* verb : {"CD", "CHDIR"}) {
    size_t n = std::strlen(verb);
    if (command.size() < n || !sameIgnoringCase(command.substr(0, n), verb)) continue;
    if (command.size() == n) return 0;  // shows the directory; nothing changes
    char next = command[n];
    if (next == ' ' || next == '\t') return changeDirectory(trimmed(command.c_str() + n));
    if (next == '\\' || next == '/' || next == '.') return changeDirectory(command.substr(n));
  }
  return -1;
}

// The sysop's shell, started in the machine's current directory; the
// machine's drive and directory are as before afterwards.
int runShell() {
  pc::Console* console = pc::console();
  if (!console) return -1;
  char drive = pc::dospath::currentDrive();
  auto directories = pc::dospath::currentDirectory(drive);
  auto here = pc::dospath::resolve(".", pc::dospath::Need::existing);
  int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Where the shell cannot start there, it starts where the program did.
  [[maybe_unused]] int entered = here.error == DOS_OK ? ::chdir(here.host.c_str()) : -1;
  const char* shell = std::getenv("SHELL");
  // The console has the screen as it stands (what the program printed for
  // the sysop before the shell) when the shell takes the terminal.
  pc::present();
  int result = console->runShell(shell && *shell ? shell : "/bin/sh");
  if (home >= 0) {
    [[maybe_unused]] int back = ::fchdir(home);
    ::close(home);
  }
  pc::dospath::setCurrentDirectory(drive, std::move(directories));
  pc::dospath::setCurrentDrive(drive);
  return result;
}

}  // namespace

void dosGetTime(DOSTIME* t) {
  std::tm now = pc::clock().localTime();
  *t = DOSTIME{uint8_t(now.tm_hour), uint8_t(now.tm_min), uint8_t(now.tm_sec), 0};
}

void dosGetDate(DOSDATE* d) {
  std::tm now = pc::clock().localTime();
  *d = DOSDATE{uint16_t(now.tm_year + 1900), uint8_t(now.tm_mon + 1), uint8_t(now.tm_mday), uint8_t(now.tm_wday)};
}

const char* dosGetenv(const char* name) {
  if (!name) return nullptr;
  if (sameIgnoringCase(name, "COMSPEC")) return kComspec;
  if (sameIgnoringCase(name, "PATH")) return "C:\\";
  return nullptr;
}

int dosSpawn(const char* program, const char* arguments) {
  if (!program || !isInterpreter(program)) return -1;
  std::string args = trimmed(arguments);
  if (args.empty()) return runShell();
  if (args.size() < 2 || args[0] != '/' || std::toupper(static_cast<unsigned char>(args[1])) != 'C') return -1;
  return runCommand(trimmed(args.c_str() + 2));
}

int dosSystem(const char* command) {
  if (!command) return 1;  // an interpreter is there
  return dosSpawn(kComspec, (std::string("/C ") + command).c_str());
}
