// SYSDAT1.DAT, SYSDAT2.DAT and NODE.DAT of any length and content (files as
// bbsdata_fuzz.h builds them), read as the door reads them and changed as
// tribbs-data changes them: each record read is the file's bytes or a
// report, the page-bell switch changes only its bit and the reserved bytes,
// and a new node either takes the number it should, raising SYSDAT1.DAT's
// count and nothing else there, or leaves no file and SYSDAT1.DAT as it was.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "bbsdata/bbs_data.h"
#include "tests/fuzz/bbsdata_fuzz.h"

using bbsdata_fuzz::broken;
using bbsdata_fuzz::readFile;

namespace {

uint16_t word(const std::string& bytes, size_t offset) {
  return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}

// Record 1 as the door reads it: its bytes when the file holds one, a report
// otherwise.
template <typename FILE_CLASS>
void readLikeTheDoor(FILE_CLASS& file, const std::string& bytes) {
  using Record = decltype(file.data);
  int before = bbsdata_fuzz::reports;
  file.open();
  file.checkCount(1);
  bool complete = bytes.size() >= sizeof(Record);
  if ((bbsdata_fuzz::reports != before) == complete) broken("a short file is reported, a complete one not");
  if (file.read(1) != (complete ? 1 : 0)) broken("record 1 reads when it is there");
  if (complete && std::memcmp(&file.data, bytes.data(), sizeof(Record)) != 0) broken("the record is the file's bytes");
  file.close();
}

// tribbs-data pagebell: one locked read-modify-write of record 1.
void switchPageBell(const std::string& before) {
  if (before.size() < sizeof(NODEDATA)) return;
  dataFiles.nodeDat.open();
  sharedFiles.keepLock = 1;
  if (!dataFiles.nodeDat.read(1)) broken("a complete NODE.DAT reads");
  bool on = !nodeFlag(dataFiles.nodeDat.data, pageBell);
  setNodeFlag(dataFiles.nodeDat.data, pageBell, on);
  clearBits(dataFiles.nodeDat.data.nodeFlags, kNodeFlagsReservedFrom, int16_t(sizeof dataFiles.nodeDat.data.nodeFlags));
  std::memset(dataFiles.nodeDat.data.reserved, 0, sizeof dataFiles.nodeDat.data.reserved);
  if (!dataFiles.nodeDat.write(1)) broken("the page bell is written");
  dataFiles.nodeDat.close();
  std::string after = readFile("NODE1/NODE.DAT");
  std::string expected = before;
  expected[179] = char(on ? expected[179] | 0x40 : expected[179] & ~0x40);
  expected[180] = char(expected[180] & 0x07);  // bits 8-10 carried, 11 on reserved
  std::fill(expected.begin() + 181, expected.begin() + 4096, '\0');
  if (after != expected) broken("the page bell changes its bit and the reserved bytes only");
}

// tribbs-data init of a new node, with the number chosen or the next one.
void createNode(const std::string& system, uint16_t chosen) {
  std::filesystem::path dir = bbsdata_fuzz::tree() / "NEW";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  std::strcpy(sharedFiles.nodeDir, "C:\\TRIBBS\\NEW");
  int result = dataFiles.nodeDat.createDefaults(chosen);
  std::string after = readFile("SYSDAT1.DAT");
  bool exists = std::filesystem::exists(dir / "NODE.DAT");
  if (!std::filesystem::is_empty(dir) && !exists) broken("nothing but NODE.DAT is left");
  uint16_t count = system.size() >= 4096 ? word(system, 1427) : 0;
  uint16_t number = chosen ? chosen : uint16_t(count + 1);
  if (system.size() < 4096 || (!chosen && count == 0xFFFF)) {
    if (result != -1 || exists || after != system) broken("no node, and SYSDAT1.DAT untouched");
    return;
  }
  if (result != 0 || !exists) broken("a node is made");
  std::string node = readFile("NEW/NODE.DAT");
  if (node.size() != 4096 || word(node, 159) != number) broken("the node has its number");
  std::string expected = system;
  uint16_t raised = std::max(count, number);
  expected[1427] = char(raised & 0xFF);
  expected[1428] = char(raised >> 8);
  expected[1463] = char(expected[1463] & 0x07);  // flag bits 19-79 and the tail are cleared
  std::fill(expected.begin() + 1464, expected.begin() + 4096, '\0');
  if (after != expected) broken("SYSDAT1.DAT changes its count and reserved bytes only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbsdata_fuzz::tree();
  bbsdata_fuzz::Input in(data, size);
  uint16_t chosen = uint16_t(in.number(2));
  std::string system = in.file(2 * 4096 + 7);
  std::string node2 = in.file(2 * 256 + 7);
  std::string node = in.file(2 * 4096 + 7);
  bbsdata_fuzz::writeFile("SYSDAT1.DAT", system);
  bbsdata_fuzz::writeFile("NODE1/SYSDAT2.DAT", node2);
  bbsdata_fuzz::writeFile("NODE1/NODE.DAT", node);
  std::strcpy(sharedFiles.mainDir, "C:\\TRIBBS");
  std::strcpy(sharedFiles.nodeDir, "C:\\TRIBBS\\NODE1");
  sharedFiles.shareLoaded = chosen & 1;  // with and without SHARE

  readLikeTheDoor(dataFiles.sysdat2, node2);
  readLikeTheDoor(dataFiles.nodeDat, node);
  readLikeTheDoor(dataFiles.sysdat1, system);
  switchPageBell(node);
  createNode(system, chosen & 0x8000 ? uint16_t(chosen & 0x7FFF) : 0);
  if (sharedFiles.keepLock) broken("no lock is left kept");
  return 0;
}
