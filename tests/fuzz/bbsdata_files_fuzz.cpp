// The data layer on files of any length and content: the node's records
// counted and read, the text reader against a plain model of DOS text mode,
// and NUL-terminated strings read within their bound.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bbsdata/bbs_data.h"
#include "tests/support/sim.h"

namespace {

int ignoreReport(const char*, ...) { return 0; }

const sim::Machine& machine() {
  static sim::Machine m = [] {
    sim::Machine booted = sim::bootMachine();
    std::filesystem::create_directory(std::filesystem::path(booted.cDrive) / "NODE");
    std::strcpy(sharedFiles.nodeDir, "C:\\NODE");
    sharedFiles.dataFileError = ignoreReport;
    detectShare();
    return booted;
  }();
  return m;
}

// CR LF reads as LF, and so does a run of CRs ending in LF; Ctrl-Z ends.
std::string textModel(const std::string& bytes) {
  std::string out;
  size_t end = bytes.find('\x1A');
  if (end == std::string::npos) end = bytes.size();
  for (size_t i = 0; i < end;) {
    if (bytes[i] != '\r') {
      out += bytes[i++];
      continue;
    }
    size_t j = i;
    while (j < end && bytes[j] == '\r') ++j;
    if (j < end && bytes[j] == '\n') {
      out += '\n';
      i = j + 1;
    } else {
      out.append(j - i, '\r');
      i = j;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const sim::Machine& m = machine();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"NODE.DAT", "SYSDAT2.DAT", "TEXT.TXT"})
    std::ofstream(m.cDrive + "/NODE/" + name, std::ios::binary) << bytes;

  dataFiles.nodeDat.open();
  if (dataFiles.nodeDat.count() != int32_t(size / sizeof(NODEDATA))) std::abort();
  if (dataFiles.nodeDat.read(1) != (size >= sizeof(NODEDATA) ? 1 : 0)) std::abort();
  dataFiles.nodeDat.close();
  dataFiles.sysdat2.open();
  SYSDAT2_DAT& sysdat2 = dataFiles.sysdat2;
  if (sysdat2.count() >= 1 && (!sysdat2.read(1) || std::memcmp(&sysdat2.data, data, sizeof sysdat2.data) != 0))
    std::abort();
  dataFiles.sysdat2.close();

  TEXTREADER* reader = openTextReader("C:\\NODE\\TEXT.TXT");
  if (!reader) std::abort();
  std::string lines;
  char line[81];
  while (readTextLine(line, sizeof line, reader)) {
    size_t n = std::strlen(line);  // short of the line when it holds a NUL
    if (n > 80) std::abort();
    lines.append(line, n);
  }
  closeTextReader(reader);
  // A NUL inside the file ends a line early as readTextLine sees it; compare
  // only inputs without one.
  if (bytes.find('\0') == std::string::npos && lines != textModel(bytes)) std::abort();

  DOSFILE* f = openShared("C:\\NODE\\TEXT.TXT", "rb", SH_DENYNO);
  char text[81];
  char* end = lockedReadString(text, 80, f);
  if (end < text || end > text + 80 || *end != 0) std::abort();
  dosFclose(f);
  return 0;
}
