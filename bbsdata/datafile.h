// One BBS data file of fixed-size records numbered from 1, with one record
// held in memory. Every transfer goes through the locked calls.
#pragma once

#include <cstdint>
#include <cstring>

#include "bbsdata/shared_file.h"

// Reopen-and-retry cycles of a failed read or write before it gives up: a
// record past the end of the file can never be read.
constexpr int kTransferCycles = 3;

template <typename T>
class DATAFILE {
 public:
  int16_t isOpen = 0;
  DOSFILE* stream = nullptr;
  char path[81] = "";  // upper case; reopening and messages use it
  T data{};

  DATAFILE() = default;
  DATAFILE(const DATAFILE&) = delete;
  DATAFILE& operator=(const DATAFILE&) = delete;
  ~DATAFILE() { close(); }

  // Non-zero when open; otherwise what dataFileError returned.
  int open(const char* newPath) {
    if (isOpen) close();
    // Cut short, a longer path would name another file.
    if (std::strlen(newPath) > 80) return refuse(newPath);
    std::strcpy(path, newPath);
    for (char* p = path; *p; ++p)
      if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    stream = openShared(path, "r+b", SH_DENYNO);
    if (!stream && (dosLastError() == DOS_FILE_NOT_FOUND || dosLastError() == DOS_PATH_NOT_FOUND))
      stream = openShared(path, "w+b", SH_DENYNO);  // never for a file that exists
    if (stream) {
      isOpen = 1;
      return 1;
    }
    return sharedFiles.dataFileError("Unable to open: %s", path);
  }

  int close() {
    if (!isOpen) return 0;
    isOpen = 0;
    DOSFILE* closing = stream;
    stream = nullptr;
    return dosFclose(closing);
  }

  int32_t count() {
    if (!isOpen) return 0;
    return fileLength(stream) / int32_t(sizeof(T));
  }

  void checkCount(int32_t minimum) {
    if (isOpen && count() < minimum) sharedFiles.dataFileError("Possibly Corrupted Data File: %s", path);
  }

  int read(int32_t n) { return transfer(n, false, &data, 1); }
  int write(int32_t n) { return transfer(n, true, &data, 1); }
  // Records n to n + count - 1 into records in one locked read of them all,
  // leaving data as it is: how many were read (fewer at the end of the
  // file), 0 when closed or when the read failed.
  int readRecords(int32_t n, uint16_t count, T* records) { return transfer(n, false, records, count); }
  // Gives up the lock that a keepLock read left on record n, writing nothing.
  void release(int32_t n) {
    sharedFiles.keepLock = 0;
    if (sharedFiles.shareLoaded && isOpen) dosUnlock(dosFileno(stream), uint32_t(n - 1) * sizeof(T), sizeof(T));
  }

  // Creates the file at newPath holding data as its one record. It is written
  // whole under a name of its own beside newPath (the extension $$$) and only
  // then renamed into place, so the file is complete or not there at all,
  // whatever the disk refuses. Once the disk has taken the record, complete
  // (when given) may change data and say true, or say false to give up; the
  // changed record is written over the one the disk took. 0 when created; -1
  // when it could not be (a file that appeared at newPath meanwhile is kept).
  // Leaves the object closed.
  int createHolding(const char* newPath, bool (*complete)(DATAFILE& file) = nullptr) {
    char temporary[81];
    if (!*newPath || !temporaryName(temporary, newPath)) return -1;
    dosRemove(temporary);  // left by an earlier try
    bool done = writeFirst(temporary) && (!complete || (complete(*this) && writeFirst(temporary))) &&
                dosRename(temporary, newPath) == DOS_OK;
    if (!done) dosRemove(temporary);
    return done ? 0 : -1;
  }

 protected:
  // dir joined with name, for the classes of each file.
  int openIn(const char* dir, const char* name) {
    char full[81];
    if (!*joinPath(full, dir, name)) return refuse(name);
    return open(full);
  }
  int refuse(const char* name) {
    if (isOpen) close();
    path[0] = 0;
    return sharedFiles.dataFileError("Unable to open: %s", name);
  }

 private:
  // Record 1 of the file, which is then closed.
  bool writeFirst(const char* file) {
    if (!open(file)) return false;
    int written = write(1);
    return close() == 0 && written;
  }
  // The path with its extension, if any, replaced by $$$.
  static bool temporaryName(char (&out)[81], const char* of) {
    const char* name = std::strrchr(of, '\\');
    const char* dot = std::strrchr(name ? name : of, '.');
    size_t stem = dot ? size_t(dot - of) : std::strlen(of);
    if (stem + 4 > 80) return false;
    std::memcpy(out, of, stem);
    std::strcpy(out + stem, ".$$$");
    return true;
  }

  int transfer(int32_t n, bool writing, T* records, uint16_t count) {
    static_assert(sizeof(T) <= 0xFFFF);
    if (n < 1) return 0;
    for (int cycle = 0; cycle < kTransferCycles; ++cycle) {
      if (!isOpen) return 0;
      long offset = long(n - 1) * long(sizeof(T));
      if (dosFseek(stream, offset, SEEK_SET) == 0) {
        uint16_t done = writing ? lockedWrite(records, uint16_t(sizeof(T)), count, stream)
                                : lockedRead(records, uint16_t(sizeof(T)), count, stream);
        if (done) return done;
      }
      char again[81];
      std::strcpy(again, path);
      open(again);
    }
    return 0;
  }
};
