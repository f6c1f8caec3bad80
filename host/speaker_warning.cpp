/*
 * Prints the sinks' warnings on standard error in one shared form.
 */
#include <cstdio>

#include "host/speakers.h"

namespace host {

void speakerWarning(const char* sink, const std::string& what) {
  std::fprintf(stderr, "rezadi: speaker %s: %s\n", sink, what.c_str());
}

}  // namespace host
