// The user files of any length and content (built as bbsdata_fuzz.h says):
// USERS.IDX, ALIAS.IDX, USERS.DAT, USERS.SPM, USERS.SPF and MCONF.DAT, as
// tribbs-data and the record routines use them. Every lookup gives what a
// walk of the file's slots, one by one, gives; a counted message changes
// exactly the two records it names; a removal or a rename leaves every other
// name that was found found at its number.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "tests/fuzz/bbsdata_fuzz.h"

using bbsdata_fuzz::broken;
using bbsdata_fuzz::readFile;

namespace {

constexpr size_t kSlot = sizeof(USERSINDEX);
constexpr size_t kIndexBytes = size_t(kIndexSlots) * kSlot;

int upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

std::string folded(const std::string& name) {
  std::string s = name;
  for (char& c : s) c = char(upper(static_cast<unsigned char>(c)));
  return s;
}

// An index file as its layout defines it, read from the host one slot at a
// time (the files are sparse and mostly empty; reading them whole for every
// check would be most of a run's time).
class IndexFile {
 public:
  explicit IndexFile(const char* relative)
      : fd_(::open((bbsdata_fuzz::tree() / relative).c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~IndexFile() { ::close(fd_); }
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // The name stored in a slot; empty for a free slot and past the end.
  std::string name(int32_t slot) const {
    char field[kSlot];
    if (::pread(fd_, field, kSlot, off_t(slot - 1) * off_t(kSlot)) != ssize_t(kSlot)) return "";
    return std::string(field, strnlen(field, 61));
  }
  int32_t number(int32_t slot) const {
    uint8_t b[4] = {};
    if (::pread(fd_, b, 4, off_t(slot - 1) * off_t(kSlot) + 61) != 4) return 0;
    return int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
  }
  // A lookup, one slot at a time from the name's home to the first free slot.
  int32_t walk(const std::string& wanted) const {
    if (wanted.empty() || wanted.find('\xFF') != std::string::npos || wanted.size() > 60) return 0;
    int32_t slot = userNameHash(wanted.c_str()) + 1;
    for (int32_t probes = 0; probes < kIndexSlots; ++probes, slot = slot == kIndexSlots ? 1 : slot + 1) {
      std::string there = name(slot);
      if (there.empty()) return 0;
      if (folded(there) == folded(wanted)) return slot;
    }
    return 0;
  }
  // Every slot that holds a name: the file's data regions, page by page.
  std::vector<int32_t> usedSlots() const {
    std::vector<int32_t> used;
    off_t end = ::lseek(fd_, 0, SEEK_END);
    for (off_t data = ::lseek(fd_, 0, SEEK_DATA); data >= 0 && data < end;) {
      off_t hole = ::lseek(fd_, data, SEEK_HOLE);
      for (int32_t slot = int32_t(data / off_t(kSlot)) + 1; off_t(slot - 1) * off_t(kSlot) < hole; ++slot)
        if (!name(slot).empty()) used.push_back(slot);
      data = ::lseek(fd_, hole, SEEK_DATA);
    }
    return used;
  }

 private:
  int fd_;
};

// Names stored once in the index (in any case), with the number a lookup
// finds for each; the names a lookup cannot find are left out.
std::map<std::string, int32_t> foundNames(const char* file) {
  IndexFile index(file);
  std::map<std::string, int> seen;
  for (int32_t slot : index.usedSlots()) ++seen[folded(index.name(slot))];
  std::map<std::string, int32_t> found;
  for (const auto& [name, copies] : seen)
    if (int32_t slot = copies == 1 ? index.walk(name) : 0) found[name] = index.number(slot);
  return found;
}

void checkLookups(USERS_IDX& index, const char* file, const std::vector<std::string>& names) {
  IndexFile bytes(file);
  for (const std::string& name : names) {
    int32_t slot = index.findIndexSlot(name.c_str());
    if (slot != bytes.walk(name)) broken("a lookup finds what a walk of the slots finds");
    if (slot && index.data.indexUserNumber != bytes.number(slot)) broken("a lookup leaves the entry's record in data");
  }
}

// Every name found before, but the one taken away, is found after at the
// same number.
void checkKept(const std::map<std::string, int32_t>& before, const char* file, const std::string& gone) {
  IndexFile index(file);
  for (const auto& [name, number] : before) {
    if (name == folded(gone)) continue;
    int32_t slot = index.walk(name);
    if (!slot || index.number(slot) != number) broken("a change of one name keeps every other name found");
  }
}

void checkChanges(USERS_IDX& index, const char* file, const std::string& victim, const std::string& renamed) {
  std::map<std::string, int32_t> before = foundNames(file);
  auto it = before.find(folded(victim));
  int32_t removed = index.removeIndexEntry(victim.c_str());
  if (it != before.end() && removed <= 0) broken("a name found is removed");
  if (it != before.end() && IndexFile(file).walk(victim)) broken("a removed name is gone");
  checkKept(before, file, victim);
  if (it == before.end()) return;
  // Put it back under another name, if that one is new.
  uint16_t number = uint16_t(it->second);
  before.erase(it);
  if (before.count(folded(renamed)) || IndexFile(file).walk(renamed)) return;
  index.addIndexEntry(victim.c_str(), number);
  int32_t slot = index.renameIndexEntry(victim.c_str(), renamed.c_str());
  bool indexable = !renamed.empty() && renamed.find('\xFF') == std::string::npos && renamed.size() <= 60;
  if (indexable != (slot > 0)) broken("a rename to a name that can be indexed is done");
  IndexFile after(file);
  if (slot > 0 && (after.walk(renamed) != slot || after.number(slot) != number))
    broken("the new name has the old number");
  checkKept(before, file, renamed);
}

std::string record(const std::string& file, int32_t n, size_t size) {
  return n >= 1 && size_t(n) * size <= file.size() ? file.substr(size_t(n - 1) * size, size) : "";
}

// One message counted: the sender's posted count and the addressee's waiting
// count in the conference, each with its reserved bits cleared; no other byte.
void checkMessage(const std::string& sender, const std::string& addressee, uint16_t conference) {
  std::string users = readFile("MWORK/USERS.DAT"), spm = readFile("MWORK/USERS.SPM");
  int16_t u = findUserNumber(sender.c_str()), v = findUserNumber(addressee.c_str());
  if (!recordMessage(sender.c_str(), addressee.c_str(), conference)) broken("a count is written");
  std::string expectedUsers = users, expectedSpm = spm;
  if (u != -1 && !record(users, uint16_t(u), 1024).empty()) {
    size_t at = size_t(uint16_t(u) - 1) * 1024;
    uint32_t posted = 0;
    for (int i = 0; i < 4; ++i) posted |= uint32_t(uint8_t(users[at + 448 + i])) << (8 * i);
    ++posted;
    for (int i = 0; i < 4; ++i) expectedUsers[at + 448 + i] = char(posted >> (8 * i));
    expectedUsers[at + 459] = char(expectedUsers[at + 459] & 0x03);
    std::fill(expectedUsers.begin() + long(at + 460), expectedUsers.begin() + long(at + 1024), '\0');
  }
  int32_t r = v == -1 ? 0 : int32_t(uint32_t(uint16_t(uint16_t(v) - 1)) * dataFiles.confCount + conference);
  if (v != -1 && !record(spm, r, 13).empty()) {
    size_t at = size_t(r - 1) * 13;
    int16_t count = int16_t(uint8_t(spm[at + 8]) | uint8_t(spm[at + 9]) << 8);
    count = int16_t(count + 1);
    expectedSpm[at + 8] = char(count & 0xFF);
    expectedSpm[at + 9] = char((count >> 8) & 0xFF);
    expectedSpm[at + 12] = char(expectedSpm[at + 12] & 0x03);
  }
  if (readFile("MWORK/USERS.DAT") != expectedUsers || readFile("MWORK/USERS.SPM") != expectedSpm)
    broken("a message changes the two counts it names and nothing else");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bbsdata_fuzz::tree();
  bbsdata_fuzz::Input in(data, size);
  uint32_t choices = in.number(4);
  std::string renamed = in.bytes(in.number(1) % 64);
  renamed.erase(std::find(renamed.begin(), renamed.end(), '\0'), renamed.end());
  const char* files[] = {"MWORK/USERS.IDX", "MWORK/ALIAS.IDX", "MWORK/USERS.DAT", "MWORK/USERS.SPM",
                         "MWORK/USERS.SPF", "MWORK/MCONF.DAT"};
  const size_t longest[] = {kIndexBytes + 7, kIndexBytes + 7, 8 * 1024 + 7, 400, 40, 4 * 1024 + 7};
  for (int i = 0; i < 6; ++i) in.shape(longest[i]).writeTo(bbsdata_fuzz::tree() / files[i]);
  std::strcpy(sharedFiles.mainDir, "C:\\TRIBBS");
  sharedFiles.shareLoaded = choices & 1;
  // What openBbsData opens and counts, each run afresh.
  dataFiles.mconfDat.open();
  dataFiles.confCount = uint16_t(dataFiles.mconfDat.count());
  dataFiles.mconfDat.close();
  dataFiles.usersDat.open();
  dataFiles.usersSpm.open();
  dataFiles.usersSpf.open();
  dataFiles.usersIdx.open(0);
  dataFiles.aliasIdx.open(1);

  std::vector<std::string> names = {"", renamed};
  for (const char* file : {files[0], files[1]}) {
    IndexFile index(file);
    for (int32_t slot : index.usedSlots()) names.push_back(index.name(slot));
  }
  checkLookups(dataFiles.usersIdx, files[0], names);
  checkLookups(dataFiles.aliasIdx, files[1], names);
  const std::string& sender = names[(choices >> 1) % names.size()];
  const std::string& addressee = names[(choices >> 9) % names.size()];
  checkMessage(sender, addressee, uint16_t(dataFiles.confCount ? 1 + (choices >> 17) % dataFiles.confCount : 1));
  const std::string& victim = names[(choices >> 20) % names.size()];
  checkChanges(choices & 2 ? dataFiles.aliasIdx : dataFiles.usersIdx, choices & 2 ? files[1] : files[0], victim,
               renamed);
  if (sharedFiles.keepLock) broken("no lock is left kept");
  return 0;
}
