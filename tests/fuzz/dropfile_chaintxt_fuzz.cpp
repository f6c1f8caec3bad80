// CHAIN.TXT from arbitrary bytes.
#include "door/dropfiles.h"
#include "tests/fuzz/dropfile_fuzz.h"

// Runs readChainTxt on the input; a fatal end passes only with exit code 1 and an expected message
// naming CHAIN.TXT.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dropfile_fuzz::writeDropFile("CHAIN.TXT", data, size);
  dropfile_fuzz::runReader(readChainTxt, {"CHAIN.TXT"});
  return 0;
}
