// The run-time's buffered streams over DOS handles, with DOS text mode:
// CR LF reads as LF, LF writes as CR LF, Ctrl-Z ends text input.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "pc/dos_handles.h"
#include "pc/dos_path.h"
#include "pc/dosfile.h"

namespace {

constexpr size_t kBufferSize = 4096;

// Shared by all streams and set by each dosFsopen, success included; later read or write failures
// show in the stream's own error flag instead.
int lastError = DOS_OK;

// "r" needs an existing file, while "w" and "a" may create one. Of several "b" and "t" the last
// wins, and text is the default. "w+" gives O_CREAT | O_TRUNC | O_RDWR; an empty mode or an
// unknown letter is refused.
bool parseMode(const char* mode, int& flags, bool& text) {
  int access;
  switch (mode[0]) {
    case 'r': access = 0; flags = 0; break;
    case 'w': access = 1; flags = O_CREAT | O_TRUNC; break;
    case 'a': access = 1; flags = O_CREAT | O_APPEND; break;
    default: return false;
  }
  bool update = false;
  text = true;
  for (const char* p = mode + 1; *p; ++p) {
    if (*p == '+') update = true;
    else if (*p == 'b') text = false;
    else if (*p == 't') text = true;
    else return false;
  }
  flags |= update ? O_RDWR : access == 0 ? O_RDONLY : O_WRONLY;
  return true;
}

// At most one of the two buffers holds bytes: put() gives back the read-ahead before it adds
// output, and fill() writes the output before it reads. Position arithmetic and switching between
// reading and writing rest on this.
struct Stream : DOSFILE {
  int handle = -1;
  int fd = -1;
  bool canRead = false, canWrite = false, append = false;
  // The descriptor's offset as far as the stream knows it (-1: ask the
  // host), so a record transfer at a known place costs no seek.
  off_t hostPos = 0;
  bool eof = false, error = false;
  uint8_t in[kBufferSize];  // read ahead, handed out from next to end
  std::string out;          // written, not yet on the host

  size_t buffered() const { return size_t(end - next); }
  void clearIn() { next = end = in; }
  // A short write goes on from where it stopped. On failure only the bytes already written are
  // removed, so the rest stays pending and the error flag is set.
  bool flushOut() {
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = true;
        out.erase(0, done);
        return false;
      }
      done += size_t(n);
      // An appending write lands at the file's end, wherever that is by then, so the offset
      // becomes unknown and dosFtell must ask for it.
      hostPos = append || hostPos < 0 ? -1 : hostPos + n;
    }
    out.clear();
    return true;
  }
  // Gives back what was read ahead, so the host position is the stream's.
  void dropIn() {
    if (buffered() != 0) hostPos = ::lseek(fd, -off_t(buffered()), SEEK_CUR);
    clearIn();
  }
  bool fill() {
    // Pending output goes first, so that the read starts after it and not at the place it still
    // has to fill.
    if (!flushOut()) return false;
    clearIn();
    ssize_t n;
    do n = ::read(fd, in, kBufferSize);
    while (n < 0 && errno == EINTR);
    if (n > 0) end = in + n;
    if (n > 0 && hostPos >= 0) hostPos += n;
    if (n < 0) error = true;
    return n > 0;
  }
  int peekRaw() {
    if (next == end && !fill()) return -1;
    return *next;
  }
  // Only a stream that may read ever has bytes buffered.
  int getcSlow() {
    if (!canRead) {
      error = true;
      return EOF;
    }
    int c = peekRaw();
    // Ctrl-Z is not consumed, so further reads meet it again and keep returning EOF until the
    // stream is moved. A failed read sets eof as well as error.
    if (c < 0 || (text && c == kCtrlZ)) {
      eof = true;
      return EOF;
    }
    ++next;
    // The look ahead may refill the buffer and overwrite the CR, which is why c and next are
    // settled before it. A CR without LF is returned as itself.
    if (text && c == '\r' && peekRaw() == '\n') {
      ++next;
      return '\n';
    }
    return c;
  }
  bool put(const void* data, size_t length) {
    if (!canWrite) {
      error = true;
      return false;
    }
    dropIn();
    const char* bytes = static_cast<const char*>(data);
    if (!text) {
      out.append(bytes, length);
    } else {
      for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\n') out += '\r';
        out += bytes[i];
      }
    }
    // Output collects until it reaches 4096 bytes, so a write error may only appear in a later
    // call, a flush or the close.
    return out.size() < kBufferSize || flushOut();
  }
};

// Every stream the run-time hands out is one.
Stream* stream(DOSFILE* f) { return static_cast<Stream*>(f); }

}  // namespace

DOSFILE* dosFsopen(const char* path, const char* mode, int share) {
  int flags;
  bool text;
  if (!mode || !parseMode(mode, flags, text)) {
    lastError = DOS_INVALID_ACCESS;
    return nullptr;
  }
  // A mode that creates may name a missing last component; the directories before it must exist in
  // either case.
  auto where = pc::dospath::resolve(path, flags & O_CREAT ? pc::dospath::Need::parent : pc::dospath::Need::existing);
  if (where.error) {
    lastError = where.error;
    return nullptr;
  }
  int error;
  int handle = pc::doshandles::open(where.host, flags, share, error);
  if (handle < 0) {
    lastError = error;
    return nullptr;
  }
  int access = flags & O_ACCMODE;
  lastError = DOS_OK;
  auto* f = new Stream;
  f->clearIn();
  f->handle = handle;
  f->fd = pc::doshandles::hostFd(handle);
  f->text = text;
  f->canRead = access != O_WRONLY;
  f->canWrite = access != O_RDONLY;
  f->append = flags & O_APPEND;
  return f;
}

DOSFILE* dosFopen(const char* path, const char* mode) { return dosFsopen(path, mode, SH_COMPAT); }

int dosLastError() { return lastError; }

int dosFclose(DOSFILE* file) {
  Stream* f = stream(file);
  if (!f) return EOF;
  bool ok = f->flushOut();
  // The handle is closed even when the flush failed, and either failure yields EOF. The object is
  // deleted as a Stream because DOSFILE has no virtual destructor.
  ok = pc::doshandles::close(f->handle) == DOS_OK && ok;
  delete f;
  return ok ? 0 : EOF;
}

size_t dosFread(void* buffer, size_t size, size_t count, DOSFILE* file) {
  Stream* f = stream(file);
  size_t total = size * count;
  if (total == 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  if (f->text) {
    // Text goes byte by byte, since CR LF folding and Ctrl-Z make the number of bytes needed from
    // the file unknown beforehand.
    for (int c; got < total && (c = dosFgetc(f)) != EOF;) bytes[got++] = uint8_t(c);
    return got / size;
  }
  if (!f->canRead) {
    f->error = true;
    return 0;
  }
  // Binary reads use up the read-ahead, then read straight into the caller's buffer.
  size_t buffered = std::min(total, f->buffered());
  if (buffered) std::memcpy(bytes, f->next, buffered);
  f->next += buffered;
  got = buffered;
  if (got < total && !f->flushOut()) return got / size;
  while (got < total) {
    ssize_t n = ::read(f->fd, bytes + got, total - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) f->error = true;
    if (n <= 0) {
      if (n == 0) f->eof = true;
      break;
    }
    got += size_t(n);
    if (f->hostPos >= 0) f->hostPos += n;
  }
  // Only whole items count: 10 bytes got with size 4 return 2, though all 10 were consumed.
  return got / size;
}

size_t dosFwrite(const void* buffer, size_t size, size_t count, DOSFILE* f) {
  if (size * count == 0) return 0;
  return stream(f)->put(buffer, size * count) ? count : 0;
}

int dosFgetcSlow(DOSFILE* f) { return stream(f)->getcSlow(); }

int dosFputc(int c, DOSFILE* f) {
  char byte = char(c);
  // The unsigned conversion keeps a written 0xFF (255) apart from EOF.
  return stream(f)->put(&byte, 1) ? int(uint8_t(byte)) : EOF;
}

char* dosFgets(char* buffer, int size, DOSFILE* f) {
  if (size <= 0) return nullptr;
  int stored = 0;
  while (stored < size - 1) {
    int c = dosFgetc(f);
    if (c == EOF) break;
    buffer[stored++] = char(c);
    if (c == '\n') break;
  }
  // Null means nothing was read, which includes a size of 1. Text cut short by the end of input is
  // still returned, and a line keeps its LF.
  if (stored == 0) return nullptr;
  buffer[stored] = 0;
  return buffer;
}

int dosFputs(const char* text, DOSFILE* f) { return stream(f)->put(text, std::strlen(text)) ? 0 : EOF; }

int dosVfprintf(DOSFILE* f, const char* format, va_list args) {
  va_list copy;
  // The first pass only measures and uses up its argument list, so it works on a copy. The result
  // counts formatted characters, before LF becomes CR LF.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return -1;
  std::string text(size_t(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  return stream(f)->put(text.data(), size_t(length)) ? length : -1;
}

int dosFprintf(DOSFILE* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = dosVfprintf(f, format, args);
  va_end(args);
  return n;
}

long dosFtell(DOSFILE* file) {
  Stream* f = stream(file);
  if (f->hostPos < 0) f->hostPos = ::lseek(f->fd, 0, SEEK_CUR);
  off_t host = f->hostPos;
  if (host < 0) return -1;
  // The host is ahead by what was read but not handed out, and behind by what is still to be
  // written. At host offset 4096 with 96 bytes buffered the stream is at 4000.
  return long(host) - long(f->buffered()) + long(f->out.size());
}

int dosFseek(DOSFILE* file, long offset, int whence) {
  Stream* f = stream(file);
  if (whence == SEEK_CUR) {
    // This must come before the flush and clearIn, because dosFtell needs the buffers to tell
    // where the stream is.
    offset += dosFtell(f);
    whence = SEEK_SET;
  }
  if (!f->flushOut()) return -1;
  f->clearIn();
  // After clearIn the host offset alone counts, so a seek to exactly that place needs no call.
  if (whence != SEEK_SET || f->hostPos != off_t(offset)) {
    f->hostPos = ::lseek(f->fd, off_t(offset), whence);
    if (f->hostPos < 0) return -1;
  }
  f->eof = false;
  return 0;
}

int dosFflush(DOSFILE* file) {
  Stream* f = stream(file);
  if (!f->flushOut()) return EOF;
  // Giving back the read-ahead puts the descriptor's offset at the stream's own position.
  f->dropIn();
  return 0;
}

int dosFeof(DOSFILE* f) { return stream(f)->eof ? 1 : 0; }
int dosFerror(DOSFILE* f) { return stream(f)->error ? 1 : 0; }
int dosFileno(DOSFILE* f) { return stream(f)->handle; }
