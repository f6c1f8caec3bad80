// REZADI.DAT from arbitrary bytes: the list stays inside its 41 slots, every
// slot a text of at most 80 characters, and the list screen shows it (unless
// the names carry control codes, which the terminal obeys like any text's).
#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "app/authorized_users.h"
#include "tests/fuzz/app_fuzz.h"

namespace {

void loadCheckAndShow() {
  loadAuthorizedUsers();
  checkAuthorized();
  showUserList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app_fuzz::writeDoorFile("REZADI.DAT", data, size);
  // DEL moves the local screen's cursor back like BS, over the list's heading.
  bool plain = std::none_of(data, data + size, [](uint8_t c) { return (c < 32 && c != '\r' && c != '\n') || c == 127; });
  std::vector<std::string> screens;
  if (plain) screens.push_back("<--------- User Name(s) -------->");
  if (app_fuzz::run(loadCheckAndShow, 0, screens)) std::abort();
  const AuthorizedUsers& users = authorizedUsers;
  if (users.userCount < 0 || users.userCount > kUserSlots - 1 || users.namesRead < 0 || users.namesRead > kUserSlots)
    std::abort();
  for (const auto& slot : users.userList)
    if (strnlen(slot, sizeof slot) > 80) std::abort();
  return 0;
}
