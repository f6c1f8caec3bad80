// The paging door's own values, and what its screens share.
#pragma once

#include <cstdint>

// Set by doorMain right after start-up.
struct AppValues {
  const char* configPath = "";  // the command line's configuration path
  char pressKeyPrompt[81] = "";
  char versionText[81] = "";
};
extern AppValues app;

// The RIPscrip main screen that RIP callers see behind the door's text.
extern const char kRipScene[];

// Title, frame and closing.
void drawFrame();
void showTitle();
[[noreturn]] void showClosing();
// The error screens' beeps: times x (tone hz for ms, then silence for ms).
void beepTimes(int16_t times, unsigned hz, unsigned ms);
