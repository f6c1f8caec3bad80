// DOOR32.SYS from arbitrary bytes.
#include "door/dropfiles.h"
#include "tests/fuzz/dropfile_fuzz.h"

// Replaces DOOR32.SYS before running readDoor32Sys, so even an empty input leaves nothing from the
// previous run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dropfile_fuzz::writeDropFile("DOOR32.SYS", data, size);
  dropfile_fuzz::runReader(readDoor32Sys, {"DOOR32.SYS"});
  return 0;
}
