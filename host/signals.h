#pragma once

namespace host {

// SIGTERM, SIGHUP and SIGINT end the door through the machine's exit (the
// shutdown routine runs, exit code 0); SIGPIPE is ignored so a caller who
// went away shows up as lost carrier instead of killing the door. SIGUSR1
// asks for a snapshot of the screen (--snapshot).
void installSignalHandlers();

// True once SIGHUP arrived: the caller's line hung up.
bool hangupReceived();

// Readable once an ending signal arrived (-1 before installSignalHandlers):
// the idle wait watches it, so a signal that comes just before the wait
// blocks is not slept through. drainSignalWakes empties it after a wait.
int signalWakeFd();
void drainSignalWakes();

}  // namespace host
