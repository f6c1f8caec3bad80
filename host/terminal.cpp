/*
 * Tests for a controlling terminal by opening /dev/tty and closing it again.
 */
#include <fcntl.h>
#include <unistd.h>

#include "host/host.h"

namespace host {

bool controllingTerminalAvailable() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace host
