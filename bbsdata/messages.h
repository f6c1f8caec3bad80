// Message conferences, file areas, network settings and the message-area
// header files under MWORK\.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "bbsdata/datafile.h"

#pragma pack(push, 1)
struct MCONFDATA {
  uint8_t bytes[1024];
};
struct FAREADATA {
  uint8_t bytes[4096];
};
struct NETWORKDATA {
  uint8_t bytes[256];
};
struct MHDRDATA {
  uint8_t headerData1[303];
  int32_t hdrNumber;  // records ascend by it
  uint8_t headerData2[8];
  uint32_t hdrMatch;
  uint8_t headerData3[705];
};
#pragma pack(pop)

static_assert(sizeof(MCONFDATA) == 1024);
static_assert(sizeof(FAREADATA) == 4096);
static_assert(sizeof(NETWORKDATA) == 256);
static_assert(sizeof(MHDRDATA) == 1024);
static_assert(offsetof(MHDRDATA, hdrNumber) == 303);
static_assert(offsetof(MHDRDATA, hdrMatch) == 315);

class MCONF_DAT : public DATAFILE<MCONFDATA> {
 public:
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\MCONF.DAT"); }
};

class NETWORK_DAT : public DATAFILE<NETWORKDATA> {
 public:
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\NETWORK.DAT"); }
};

class MNNNN_HDR : public DATAFILE<MHDRDATA> {
 public:
  // MWORK\Mnnnn.HDR, the area in at least four digits.
  int open(uint16_t area) {
    char name[20];
    std::snprintf(name, sizeof name, "MWORK\\M%04u.HDR", unsigned(area));
    return openIn(sharedFiles.mainDir, name);
  }

  // Record numbers (from 1), or -1; each leaves the last record read in
  // data. The headers must ascend by hdrNumber.
  int16_t findHeader(int32_t number);
  // The first header numbered at least number.
  int16_t findHeaderFrom(int32_t number);
  // The first header numbered at least number whose hdrMatch is match.
  int16_t findHeaderFromFor(uint32_t match, int32_t number);

 private:
  int16_t searchCount();
  int16_t search(int32_t number, bool& found);
};

// mainDir\MWORK\Mnnnn.<extension> for update, created when missing; the
// caller closes it. None (after dataFileError) when it cannot be opened.
DOSFILE* openMessageText(uint16_t area, const char* extension);

class FAREA_DAT : public DATAFILE<FAREADATA> {
 public:
  int open() { return openIn(sharedFiles.mainDir, "MWORK\\FAREA.DAT"); }
};
