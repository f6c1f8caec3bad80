// DOS files at power-on: where the machine starts, and SHARE.
#include <unistd.h>

#include <climits>

#include "pc/devices.h"
#include "pc/dos_path.h"
#include "pc/machine.h"

namespace pc {

void bootDosFiles() {
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here)) dospath::startIn(here);
  // SHARE's installation check; other multiplex calls belong to others.
  installService(0x2F, [](REGS& regs, SREGS&) {
    if (regs.x.ax != 0x1000 || !options().share) return false;
    regs.h.al = 0xFF;
    return true;
  });
}

}  // namespace pc
