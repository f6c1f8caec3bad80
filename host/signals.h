#pragma once

namespace host {

// SIGTERM, SIGHUP and SIGINT end the door through the machine's exit (the
// shutdown routine runs, exit code 0); SIGPIPE is ignored so a caller who
// went away shows up as lost carrier instead of killing the door. SIGUSR1
// asks for a snapshot of the screen (--snapshot).
void installSignalHandlers();

// True once SIGHUP arrived: the caller's line hung up.
bool hangupReceived();

}  // namespace host
