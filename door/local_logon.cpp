#include "door/session.h"
#include "door/startup.h"
#include "pc/runtime.h"

void localLogon() {
  conPuts("\xFE Local Logon\n");
  do {
    conPuts("\xFE Please enter your name: ");
    if (!conGets(session.userName, sizeof session.userName)) {
      // No keyboard will ever answer: asking again would never end.
      conPutc('\n');
      startupFatal("ERROR: No name entered for the local logon!");
    }
  } while (session.userName[0] == '\0');
  setField(session.alias, session.userName);
}
