#include <cstdio>

#include "host/host.h"

namespace host {

int attachConsole(const std::string& path) {
  std::fprintf(stderr, "rezadi: cannot attach to %s: this build has no unix console\n", path.c_str());
  return 2;
}

}  // namespace host
