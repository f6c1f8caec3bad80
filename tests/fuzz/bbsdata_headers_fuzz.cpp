// A message area's header file of any length and content: the input's first
// byte is the number of 1024-byte records, each taking its hdrNumber and
// hdrMatch from the next eight bytes, and the second byte the length of a cut
// record at the end. The searches return only records that meet what they
// were asked for, and on headers in ascending order they find the first one
// that does.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "tests/fuzz/bbsdata_fuzz.h"

using bbsdata_fuzz::broken;

namespace {

struct Header {
  int32_t number;
  uint32_t match;
};

void checkSearches(const std::vector<Header>& headers, int32_t n, uint32_t m) {
  bool ascending = std::is_sorted(headers.begin(), headers.end(),
                                  [](const Header& a, const Header& b) { return a.number < b.number; });
  bool strictly = ascending && std::adjacent_find(headers.begin(), headers.end(), [](const Header& a, const Header& b) {
                                 return a.number == b.number;
                               }) == headers.end();
  auto first = [&](auto meets) {
    for (size_t i = 0; i < headers.size(); ++i)
      if (meets(headers[i])) return int16_t(i + 1);
    return int16_t(-1);
  };
  auto at = [&](int16_t r) -> const Header& {
    if (r < 1 || size_t(r) > headers.size()) broken("a search returns a record of the file or -1");
    return headers[size_t(r - 1)];
  };

  int16_t r = dataFiles.msgHdr.findHeader(n);
  if (r != -1 && at(r).number != n) broken("findHeader returns a header of that number");
  if (r == -1 && ascending && first([&](const Header& h) { return h.number == n; }) != -1)
    broken("findHeader finds a number that is there");

  r = dataFiles.msgHdr.findHeaderFrom(n);
  if (r != -1 && at(r).number < n) broken("findHeaderFrom returns a header at least that number");
  if (strictly && r != first([&](const Header& h) { return h.number >= n; }))
    broken("findHeaderFrom returns the first such header");

  r = dataFiles.msgHdr.findHeaderFromFor(m, n);
  if (r != -1 && (at(r).number < n || at(r).match != m)) broken("findHeaderFromFor returns a header that matches");
  if (strictly && r != first([&](const Header& h) { return h.number >= n && h.match == m; }))
    broken("findHeaderFromFor returns the first such header");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbsdata_fuzz::tree();
  bbsdata_fuzz::Input in(data, size);
  size_t count = in.number(1);
  size_t cut = in.number(1);
  std::vector<Header> headers;
  std::string file;
  for (size_t i = 0; i < count; ++i) {
    Header h{int32_t(in.number(4)), in.number(4)};
    headers.push_back(h);
    std::string record(sizeof(MHDRDATA), '\0');
    std::memcpy(&record[303], &h.number, 4);
    std::memcpy(&record[315], &h.match, 4);
    file += record;
  }
  file += std::string(cut, 'c');
  bbsdata_fuzz::writeFile("MWORK/M0001.HDR", file);
  std::strcpy(sharedFiles.mainDir, "C:\\TRIBBS");
  sharedFiles.shareLoaded = cut & 1;
  dataFiles.msgHdr.open(1);
  uint32_t m = headers.empty() ? 0 : headers[cut % headers.size()].match;
  // Around the numbers of up to eight headers spread over the file, and the
  // ends of the range.
  std::vector<int32_t> asked = {INT32_MIN, INT32_MAX, 0};
  for (size_t i = 0; i < headers.size(); i += headers.size() / 8 + 1)
    for (int64_t d : {-1, 0, 1})
      if (headers[i].number + d >= INT32_MIN && headers[i].number + d <= INT32_MAX)
        asked.push_back(int32_t(headers[i].number + d));
  for (int32_t n : asked) checkSearches(headers, n, m);
  dataFiles.msgHdr.close();
  return 0;
}
