// What the unix: console and its clients (rezadi --attach, rezadi-web) say
// to each other besides the screen and the keys.
#pragma once

#include <string_view>

namespace host {

// A client whose first bytes are these only listens for the bell (rezadi-web
// watching a node for pages): it is sent no screen, nothing it sends is a
// key, and a sysop who attaches takes its place. To a key decoder they are
// an unknown key, dropped.
inline constexpr std::string_view kConsoleWatchRequest = "\x1b[1954;1~";

// The one line a refused client gets before the console closes it. A
// watcher whose place a sysop takes is told the second.
inline constexpr std::string_view kConsoleOtherUser = "rezadi: this console belongs to another user\r\n";
inline constexpr std::string_view kConsoleSysopAttached = "rezadi: another sysop is attached to this console\r\n";

}  // namespace host
