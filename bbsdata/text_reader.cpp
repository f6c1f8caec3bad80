// Text files read ahead 4096 bytes at a time, in DOS text mode: CR LF reads
// as LF, Ctrl-Z ends the file.
#include <new>

#include "bbsdata/shared_file.h"

namespace {

constexpr int kReaderSlots = 20;
constexpr uint16_t kReaderBuffer = 4096;

struct ReaderSlot {
  int16_t inUse;
  TEXTREADER* reader;
};
ReaderSlot readers[kReaderSlots];

void release(ReaderSlot& slot) {
  dosFclose(slot.reader->stream);
  delete[] slot.reader->buffer;
  delete slot.reader;
  slot = ReaderSlot{};
}

}  // namespace

TEXTREADER* openTextReader(const char* path) {
  ReaderSlot* slot = nullptr;
  for (ReaderSlot& s : readers)
    if (!s.inUse) {
      slot = &s;
      break;
    }
  if (!slot) return nullptr;
  auto* reader = new (std::nothrow) TEXTREADER{};
  if (!reader) return nullptr;
  reader->stream = openShared(path, "rb", SH_DENYNO);
  if (!reader->stream) {
    delete reader;
    return nullptr;
  }
  reader->buffer = new (std::nothrow) uint8_t[kReaderBuffer];
  if (!reader->buffer) {
    dosFclose(reader->stream);
    delete reader;
    return nullptr;
  }
  reader->cursor = reader->buffer;
  reader->remaining = 0;
  reader->consumed = 0;
  reader->pendingCRs = 0;
  reader->length = fileLength(reader->stream);
  *slot = ReaderSlot{1, reader};
  return reader;
}

namespace {

// The byte at the cursor, refilling the buffer when it is used up; -1 at the
// end of the file or at Ctrl-Z, which ends the file for good.
int peekByte(TEXTREADER* reader) {
  if (reader->remaining == 0) {
    if (reader->consumed >= reader->length) return -1;
    int32_t left = reader->length - reader->consumed;
    uint16_t n = uint16_t(left < kReaderBuffer ? left : kReaderBuffer);
    reader->remaining = n;
    if (lockedRead(reader->buffer, n, 1, reader->stream) != 1) {
      reader->remaining = 0;
      return -1;
    }
    reader->cursor = reader->buffer;
    reader->consumed += n;
  }
  int c = *reader->cursor;
  if (c == 26) {
    reader->remaining = 0;
    reader->consumed = reader->length;
    return -1;
  }
  return c;
}

void skipByte(TEXTREADER* reader) {
  ++reader->cursor;
  --reader->remaining;
}

}  // namespace

// CR LF reads as LF, and so does a run of CRs that ends in LF; any other CR
// reads as itself. A run is looked through once and counted, never read
// again: the buffer may have been refilled since its first CR.
int readTextChar(TEXTREADER* reader) {
  if (reader->pendingCRs > 0) {
    --reader->pendingCRs;
    return 13;
  }
  int c = peekByte(reader);
  if (c == -1) return -1;
  skipByte(reader);
  if (c != 13) return c;
  int32_t run = 1;
  for (int d; (d = peekByte(reader)) == 13 || d == 10;) {
    skipByte(reader);
    if (d == 10) return 10;
    ++run;
  }
  reader->pendingCRs = run - 1;
  return 13;
}

char* readTextLine(char* buffer, int size, TEXTREADER* reader) {
  int stored = 0;
  while (stored < size - 1) {
    int c = readTextChar(reader);
    if (c == -1) break;
    buffer[stored++] = char(c);
    if (c == 10) break;
  }
  if (stored == 0) return nullptr;
  buffer[stored] = 0;
  return buffer;
}

void closeTextReader(TEXTREADER* reader) {
  for (ReaderSlot& slot : readers)
    if (slot.inUse && slot.reader == reader) {
      release(slot);
      return;
    }
}

void closeAllTextReaders() {
  for (ReaderSlot& slot : readers)
    if (slot.inUse) release(slot);
}
