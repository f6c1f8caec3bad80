// tribbs-data ring put|get: the byte ring of a node's who-is-on record.
#include <cstdio>
#include <cstring>

#include "bbsdata/bbs_data.h"
#include "tools/tribbs_data.h"
#include "tools/tribbs_data_records.h"

namespace {

// ringPutText answers in three ways: kRingFailed when the file could not be updated, 0 when the
// text does not fit, anything else when it went in.
int putText(uint16_t node, const char* text) {
  int16_t put = dataFiles.whosonDat.ringPutText(node, text);
  if (put == kRingFailed) return fail("cannot update %s: nothing put into the ring", dataFiles.whosonDat.path);
  if (!put) return fail("the ring of node %u has no room for %zu bytes", unsigned(node), std::strlen(text));
  return 0;
}

// Everything the ring holds, as it is, on standard output.
int takeAll(uint16_t node) {
  // Sixteen bits keep the byte values 0 to 255 apart from the negative results that end the loop.
  int16_t c;
  while ((c = dataFiles.whosonDat.ringGet(node)) >= 0) std::putchar(c);
  // Bytes taken before the failure have already been printed.
  if (c == kRingFailed) return fail("cannot update %s: the rest stays in the ring", dataFiles.whosonDat.path);
  return 0;
}

}  // namespace

int ringCommand(int argc, char** argv) {
  bool putting = argc == 5 && std::strcmp(argv[1], "put") == 0;
  bool getting = argc == 4 && std::strcmp(argv[1], "get") == 0;
  if (!putting && !getting) return usage(argv[0]);
  if (!takeDirectory(sharedFiles.mainDir, argv[2]) || !mworkFileThere("WHOSON.DAT")) return 1;
  long node;
  detectShare();
  dataFiles.whosonDat.open();
  // Node numbers are passed on as uint16_t, hence the cap. A file without records gives the range
  // 1 to 0, which refuses every number.
  long nodes = dataFiles.whosonDat.count() < 65535 ? dataFiles.whosonDat.count() : 65535;
  if (!argumentNumber(argv[3], 1, nodes, node))
    return fail("%s holds nodes 1 to %ld, not %s", dataFiles.whosonDat.path, nodes, argv[3]);
  return putting ? putText(uint16_t(node), argv[4]) : takeAll(uint16_t(node));
}
