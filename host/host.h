// Linux back ends for the machine, chosen by the command line's words.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "pc/machine.h"

namespace host {

// A bad option or endpoint; rezadi prints what() and exits with code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::unique_ptr<pc::Clock> makeRealClock();
// The host's own clock, for endpoints made apart from a machine (tests).
pc::Clock& monotonicClock();

// "stdio", "fd:N", "tcp:HOST:PORT", "listen:HOST:PORT", "serial:DEVICE",
// "none", with ",telnet" or ",raw" after it. The clock times the endpoint's
// give-ups on a peer that takes nothing: the machine's, so that they run on
// whatever clock it runs on.
std::unique_ptr<pc::LineEndpoint> makeLine(const std::string& word, pc::Clock& clock = monotonicClock());
// The lines of COM1-COM4. Ports whose words read the same descriptor or
// device share one line, with one telnet handling: a port that gives no
// ",telnet" or ",raw" takes the other's, two that disagree are a UsageError.
std::array<std::unique_ptr<pc::LineEndpoint>, 4> makeLines(const std::array<std::string, 4>& comWords,
                                                   pc::Clock& clock = monotonicClock());
// "tty", "unix:PATH", "window", "none".
std::unique_ptr<pc::Console> makeConsole(const std::string& word);
// "log:FILE", "wav:FILE", "audio", "vt", "bell", "exec:COMMAND", "none";
// nullptr for none.
std::unique_ptr<pc::SpeakerSink> makeSpeaker(const std::string& word);

// True when the controlling terminal can be opened for a tty console.
bool controllingTerminalAvailable();

// CON's copy on standard error, unless that is a terminal (the sysop's,
// which shows the screen anyway): UTF-8 under a UTF-8 locale, else the
// door's bytes as they are.
void copyConToStandardError();
bool utf8Locale();
// The UTF-8 of one CON byte: BEL, BS, TAB, LF and CR as themselves, every
// other byte its code page 437 glyph.
const char* conCopyUtf8(uint8_t c);

}  // namespace host

namespace host {
// rezadi --attach=PATH: a terminal client of a unix: console. Returns the
// process exit code.
int attachConsole(const std::string& path);
}  // namespace host
