// CALLINFO.BBS from arbitrary bytes.
#include "door/dropfiles.h"
#include "tests/fuzz/dropfile_fuzz.h"

// Writes the input to disk first, because runReader runs readCallinfo on the file already there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dropfile_fuzz::writeDropFile("CALLINFO.BBS", data, size);
  dropfile_fuzz::runReader(readCallinfo, {"CALLINFO.BBS"});
  return 0;
}
