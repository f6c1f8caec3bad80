// DORINFO1.DEF from arbitrary bytes.
#include "door/dropfiles.h"
#include "tests/fuzz/dropfile_fuzz.h"

// Feeds the whole input to readDorinfo through the file, aborting if a checked session field
// exceeds 80 characters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dropfile_fuzz::writeDropFile("DORINFO1.DEF", data, size);
  dropfile_fuzz::runReader(readDorinfo, {"DORINFO1.DEF"});
  return 0;
}
