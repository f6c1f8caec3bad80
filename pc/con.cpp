// The DOS console (CON) of the run-time: output through the BIOS teletype on
// the local screen, line input from the BIOS keyboard with echo.
#include <cstdarg>
#include <cstdio>

#include "pc/con.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace pc {
namespace {

std::FILE* conCopy = nullptr;
ConCopyText conCopyText = nullptr;

void teletype(uint8_t c) {
  REGS r{};
  r.h.ah = 0x0E;
  r.h.al = c;
  r.h.bh = peekb(0x40, 0x62);
  int86(0x10, &r, &r);
}

bool keyWaiting(uint16_t& key) {
  REGS r{};
  r.h.ah = 0x01;
  int86(0x16, &r, &r);
  key = r.x.ax;
  return !(r.x.flags & 0x40);
}

uint16_t readKey() {
  REGS r{};
  r.h.ah = 0x00;
  int86(0x16, &r, &r);
  return r.x.ax;
}

}  // namespace

void setConCopy(std::FILE* file, ConCopyText text) {
  conCopy = file;
  conCopyText = text;
}

}  // namespace pc

void conPutc(int c) {
  uint8_t b = uint8_t(c);
  pc::conTranscriptAppend(char(b));
  if (pc::conCopy) {
    if (pc::conCopyText) std::fputs(pc::conCopyText(b), pc::conCopy);
    else std::fputc(b, pc::conCopy);
    if (b == '\n') std::fflush(pc::conCopy);
  }
  // CON is in text mode: a newline is CR LF on the screen.
  if (b == '\n') pc::teletype('\r');
  pc::teletype(b);
}

void conPuts(const char* text) {
  while (*text) conPutc(static_cast<unsigned char>(*text++));
}

int conPrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return n;
  conPuts(buffer);
  return n;
}

char* conGets(char* buffer, int size) {
  int length = 0;
  for (;;) {
    uint16_t key;
    if (!pc::keyWaiting(key)) {
      pc::Console* console = pc::console();
      if (!console || console->endOfInput()) {
        if (length == 0) return nullptr;
        break;
      }
      pc::idle();
      continue;
    }
    uint8_t c = uint8_t(pc::readKey());
    if (c == '\r') break;
    if (c == 8) {
      if (length > 0) {
        --length;
        conPuts("\b \b");
      }
    } else if (c >= ' ' && length < size - 1) {
      buffer[length++] = char(c);
      conPutc(c);
    }
  }
  if (size > 0) buffer[length < size ? length : size - 1] = '\0';
  conPutc('\n');
  return buffer;
}
