// The copy of CON on standard error, where a BBS keeps its door's messages:
// in the locale's UTF-8 when it has it, so a fatal line's FEh is a square
// and not a byte that breaks the log.
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"
#include "host/host.h"
#include "pc/con.h"

namespace host {

bool utf8Locale() {
  if (locale_t l = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
    bool utf8 = std::strcmp(nl_langinfo_l(CODESET, l), "UTF-8") == 0;
    freelocale(l);
    return utf8;
  }
  // A locale this system lacks still tells what the reader's terminal or
  // log viewer expects.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name && *name) return strcasestr(name, "UTF-8") || strcasestr(name, "utf8");
  }
  return false;
}

const char* conCopyUtf8(uint8_t c) {
  // What CON acts on stays itself; every other byte is the glyph the local
  // screen shows for it.
  switch (c) {
    case '\a': return "\a";
    case '\b': return "\b";
    case '\t': return "\t";
    case '\n': return "\n";
    case '\r': return "\r";
    default: return cp437ToUtf8(c);
  }
}

void copyConToStandardError() {
  if (isatty(STDERR_FILENO)) {
    pc::setConCopy(nullptr);
    return;
  }
  pc::setConCopy(stderr, utf8Locale() ? conCopyUtf8 : nullptr);
}

}  // namespace host
