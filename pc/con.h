// Where the DOS console's copy goes besides the local screen.
#pragma once

#include <cstdio>

namespace pc {

// Every byte written to CON is also written here (raw, as the door wrote it);
// null for no copy. The program passes standard error unless standard error
// is the sysop's terminal, where the screen already shows it.
void setConCopy(std::FILE* file);

}  // namespace pc
