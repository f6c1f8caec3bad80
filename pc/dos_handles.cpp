// Sharing modes hold between processes through OFD locks on bytes far past
// any DOS offset: each open takes shared locks saying what it does and what it
// denies, then looks for other opens in its way. Taking before looking means
// two conflicting opens can both be refused, never both granted.
#include "pc/dos_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace pc::doshandles {
namespace {

constexpr int kFirstHandle = 5;  // 0-4 are the DOS standard devices
// Handle numbers end at 254, so beyond the five reserved slots at most 250 handles are open at
// once.
constexpr int kMaxHandles = 255;

// Share bytes, one per kind of use, above every 32-bit DOS offset.
constexpr off_t kShareBase = off_t(0x7FFFFFFF00000000LL);
// Each value is also the byte's distance from kShareBase. A use and its denial are separate bytes
// because an open must look for the opposite of what it claims: a reader looks at kDenyingRead,
// and one that denies reading looks at kReading.
enum ShareByte { kReading, kWriting, kDenyingRead, kDenyingWrite };

struct Region {
  uint32_t offset, length;
};

// A slot is free exactly when fd is negative. locks repeats the regions taken by dosLock, because
// the host neither refuses a description a region it already holds nor insists on exact bounds
// when unlocking.
struct Handle {
  int fd = -1;
  int lockFd = -1;  // fd, or a second description that can carry the locks
  bool lockExclusive = false;  // F_WRLCK possible on lockFd
  std::vector<Region> locks;
};

// The index is the DOS handle, and the first five slots stay empty so that open() never returns a
// standard device's number. open() may grow the vector and move its elements, so a pointer from
// find() must not be kept across an open.
std::vector<Handle>& table() {
  static auto* handles = new std::vector<Handle>(kFirstHandle);
  return *handles;
}

Handle* find(int handle) {
  auto& t = table();
  if (handle < kFirstHandle || handle >= int(t.size()) || t[size_t(handle)].fd < 0) return nullptr;
  return &t[size_t(handle)];
}

int openError(int error) {
  switch (error) {
    case ENOENT: return DOS_FILE_NOT_FOUND;
    case ENOTDIR: return DOS_PATH_NOT_FOUND;
    case EMFILE: case ENFILE: return DOS_TOO_MANY_OPEN;
    default: return DOS_ACCESS_DENIED;
  }
}

// An OFD lock belongs to the open file description, not the process, so two opens within one
// process conflict just as two processes do. The request never waits; on failure errno is left for
// dosLock to read.
bool setLock(int fd, short type, off_t start, off_t length) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = length;
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Another open holds a lock on the byte.
bool othersHold(int fd, ShareByte byte) {
  struct flock l {};
  // Asking about a write lock makes even a shared lock count as in the way. Locks of the same
  // description are not reported, so an open does not collide with its own claims. A query that
  // fails counts as nobody holding the byte.
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kShareBase + byte;
  l.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

bool sameFile(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A description of the file that can carry shared locks (it must be
// readable) and, if possible, exclusive ones (writable).
void attachLockFd(Handle& h, const std::string& hostPath, int accessMode) {
  if (accessMode == O_RDWR) {
    h.lockFd = h.fd;
    h.lockExclusive = true;
    return;
  }
  // Writable comes first, since only that allows exclusive locks. A write-only open can still fall
  // back on a read-only description; a read-only open already has one in fd, so the loop stops
  // there.
  for (int mode : {O_RDWR, O_RDONLY}) {
    if (mode == O_RDONLY && accessMode == O_RDONLY) break;
    int fd = ::open(hostPath.c_str(), mode | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    // The path is looked up a second time and may name another file by now, whose locks would say
    // nothing about this one.
    if (sameFile(fd, h.fd)) {
      h.lockFd = fd;
      h.lockExclusive = mode == O_RDWR;
      return;
    }
    ::close(fd);
  }
  // A write-only open that got no second description keeps lockFd at -1: claimShare then lets it
  // through, and dosLock answers DOS_ACCESS_DENIED.
  if (accessMode == O_RDONLY) h.lockFd = h.fd;
}

// Example: a reader with SH_DENYWR (0x20) holds kReading and kDenyingWrite. A second open with
// O_RDWR and SH_DENYNO claims kReading and kWriting, finds the other's kDenyingWrite and is
// refused. On false the claims already taken remain until the caller releases the handle.
bool claimShare(const Handle& h, int accessMode, int share) {
  if (h.lockFd < 0) return true;  // nothing can carry the claim
  bool reads = accessMode != O_WRONLY, writes = accessMode != O_RDONLY;
  int deny = share & 0x70;
  bool deniesRead = deny == SH_DENYRW || deny == SH_DENYRD;
  bool deniesWrite = deny == SH_DENYRW || deny == SH_DENYWR;
  // The claims are shared locks because many opens may make the same one at once, each holding the
  // same byte.
  auto claim = [&](bool on, ShareByte byte) { return !on || setLock(h.lockFd, F_RDLCK, kShareBase + byte, 1); };
  if (!claim(reads, kReading) || !claim(writes, kWriting) || !claim(deniesRead, kDenyingRead) ||
      !claim(deniesWrite, kDenyingWrite))
    return false;
  return !(reads && othersHold(h.lockFd, kDenyingRead)) && !(writes && othersHold(h.lockFd, kDenyingWrite)) &&
         !(deniesRead && othersHold(h.lockFd, kReading)) && !(deniesWrite && othersHold(h.lockFd, kWriting));
}

void release(Handle& h) {
  // Closing the description drops its share claims and region locks together. lockFd is often fd
  // itself, which must be closed only once.
  if (h.lockFd >= 0 && h.lockFd != h.fd) ::close(h.lockFd);
  if (h.fd >= 0) ::close(h.fd);
  h = Handle{};
}

bool overlaps(const Region& a, uint32_t offset, uint32_t length) {
  // The ends are exclusive and need 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10
  // in 32 bits. Regions that merely touch, such as 0-9 and 10-19, do not overlap.
  uint64_t aEnd = uint64_t(a.offset) + a.length, end = uint64_t(offset) + length;
  return a.offset < end && offset < aEnd;
}

}  // namespace

int open(const std::string& hostPath, int hostFlags, int share, int& error) {
  int fd = ::open(hostPath.c_str(), hostFlags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = openError(errno);
    return -1;
  }
  struct stat st;
  // The host also opens directories and devices; only regular files get a handle here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = DOS_ACCESS_DENIED;
    return -1;
  }
  auto& t = table();
  // The lowest free number is taken, so a closed handle's number returns with a later open.
  size_t slot = kFirstHandle;
  while (slot < t.size() && t[slot].fd >= 0) ++slot;
  if (slot >= size_t(kMaxHandles)) {
    ::close(fd);
    error = DOS_TOO_MANY_OPEN;
    return -1;
  }
  if (slot == t.size()) t.emplace_back();
  Handle& h = t[slot];
  h.fd = fd;
  int accessMode = hostFlags & O_ACCMODE;
  attachLockFd(h, hostPath, accessMode);
  if (options().share && !claimShare(h, accessMode, share)) {
    release(h);
    error = DOS_SHARING_VIOLATION;
    return -1;
  }
  error = DOS_OK;
  return int(slot);
}

int close(int handle) {
  Handle* h = find(handle);
  if (!h) return DOS_INVALID_HANDLE;
  release(*h);
  return DOS_OK;
}

int hostFd(int handle) {
  Handle* h = find(handle);
  return h ? h->fd : -1;
}

}  // namespace pc::doshandles

using pc::doshandles::find;

int dosLock(int handle, uint32_t offset, uint32_t length) {
  auto* h = find(handle);
  if (!h) return DOS_INVALID_HANDLE;
  if (!pc::options().share) return DOS_INVALID_FUNCTION;
  if (length == 0) return DOS_OK;  // nothing to guard; a host length of 0 would mean "to the end"
  // The host would let this description lock its own region again, so overlap within one handle
  // has to be found here. Conflicts with other opens come back through errno below.
  for (const auto& r : h->locks)
    if (pc::doshandles::overlaps(r, offset, length)) return DOS_LOCK_VIOLATION;
  if (h->lockFd < 0) return DOS_ACCESS_DENIED;
  // The host grants F_WRLCK only on a writable description, so a file that can only be read takes
  // a shared lock.
  if (!pc::doshandles::setLock(h->lockFd, h->lockExclusive ? F_WRLCK : F_RDLCK, off_t(offset), off_t(length)))
    return errno == EAGAIN || errno == EACCES ? DOS_LOCK_VIOLATION : DOS_ACCESS_DENIED;
  h->locks.push_back({offset, length});
  return DOS_OK;
}

int dosUnlock(int handle, uint32_t offset, uint32_t length) {
  auto* h = find(handle);
  if (!h) return DOS_INVALID_HANDLE;
  if (!pc::options().share) return DOS_INVALID_FUNCTION;
  if (length == 0) return DOS_OK;
  for (auto it = h->locks.begin(); it != h->locks.end(); ++it) {
    // The host would unlock part of a region and split the rest; DOS wants exactly the offset and
    // length that were locked.
    if (it->offset != offset || it->length != length) continue;
    pc::doshandles::setLock(h->lockFd, F_UNLCK, off_t(offset), off_t(length));
    h->locks.erase(it);
    return DOS_OK;
  }
  return DOS_LOCK_VIOLATION;
}

long dosFileLength(int handle) {
  struct stat st;
  int fd = pc::doshandles::hostFd(handle);
  return fd >= 0 && ::fstat(fd, &st) == 0 ? long(st.st_size) : -1L;
}

// Example: 15 March 2024, 13:45:31 gives the date 44 << 9 | 3 << 5 | 15 = 22639 and the time 13 <<
// 11 | 45 << 5 | 15 = 28079. Seconds are stored halved, so it reads back as 13:45:30.
int dosGetFTime(int handle, uint16_t* date, uint16_t* time) {
  struct stat st;
  int fd = pc::doshandles::hostFd(handle);
  if (fd < 0 || ::fstat(fd, &st) != 0) return DOS_INVALID_HANDLE;
  std::tm t{};
  ::localtime_r(&st.st_mtime, &t);
  if (t.tm_year < 80) t = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};  // DOS dates start in 1980
  // The year has seven bits, so 1980 + 127 = 2107 is the last one; later times become its final
  // even second.
  if (t.tm_year > 207) t = std::tm{58, 59, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
  *date = uint16_t(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  *time = uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return DOS_OK;
}

int dosSetFTime(int handle, uint16_t date, uint16_t time) {
  int fd = pc::doshandles::hostFd(handle);
  if (fd < 0) return DOS_INVALID_HANDLE;
  std::tm t{};
  t.tm_year = 80 + (date >> 9);
  t.tm_mon = ((date >> 5) & 15) - 1;
  t.tm_mday = date & 31;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 63;
  t.tm_sec = (time & 31) * 2;
  // With -1 mktime works out whether summer time applied on that date, so the hour is taken as
  // local time, as dosGetFTime reports it.
  t.tm_isdst = -1;
  struct timespec times[2];
  // Only the modification time changes; the host ignores tv_sec beside UTIME_OMIT.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = std::mktime(&t);
  times[1].tv_nsec = 0;
  return ::futimens(fd, times) == 0 ? DOS_OK : DOS_ACCESS_DENIED;
}

namespace pc::doshandles {

void closeAll() {
  for (Handle& h : table()) release(h);
  table().resize(kFirstHandle);
}

void installHandleServices() {
  installService(0x21, [](REGS& r, SREGS&) {
    int error;
    if (r.h.ah == 0x5C && r.h.al <= 1) {
      // CX and SI are the high words: CX 1 with DX 0x0200 is offset 0x00010200.
      uint32_t offset = uint32_t(r.x.cx) << 16 | r.x.dx, length = uint32_t(r.x.si) << 16 | r.x.di;
      error = r.h.al == 0 ? dosLock(r.x.bx, offset, length) : dosUnlock(r.x.bx, offset, length);
    } else if (r.h.ah == 0x57 && r.h.al == 0) {
      error = dosGetFTime(r.x.bx, &r.x.dx, &r.x.cx);
    } else if (r.h.ah == 0x57 && r.h.al == 1) {
      error = dosSetFTime(r.x.bx, r.x.dx, r.x.cx);
    } else {
      return false;
    }
    // Carry signals failure. AX receives the error only then, so a successful call leaves it as it
    // was.
    r.x.cflag = error != DOS_OK;
    if (error != DOS_OK) r.x.ax = uint16_t(error);
    return true;
  });
}

}  // namespace pc::doshandles
