"""The caller's screen as a terminal would show it: libvterm (through
ctypes) fed the door's bytes with code page 437 glyphs, as a caller's
CP437 terminal draws them; and the caller's end of a line that reads into
such a screen."""
import ctypes
import ctypes.util
import os
import select
import time

ROWS, COLUMNS = 25, 80


class _Rect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


def _library():
    name = ctypes.util.find_library("vterm") or "libvterm.so.0"
    lib = ctypes.CDLL(name)
    lib.vterm_new.restype = ctypes.c_void_p
    lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
    lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_obtain_screen.restype = ctypes.c_void_p
    lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
    lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_input_write.restype = ctypes.c_size_t
    lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.vterm_screen_get_chars.restype = ctypes.c_size_t
    lib.vterm_screen_get_chars.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32), ctypes.c_size_t,
                                           _Rect]
    lib.vterm_free.argtypes = [ctypes.c_void_p]
    return lib


_lib = None


def terminal_stream(data):
    """The door's bytes as a UTF-8 terminal stream: printable bytes of
    80h-FFh become their code page 437 glyphs; control bytes stay controls."""
    return bytes(data).decode("latin-1").translate(_CP437).encode("utf-8")


_CP437 = {b: bytes([b]).decode("cp437") for b in range(0x80, 0x100)}


class CallerScreen:
    """A 25 x 80 terminal; feed() the bytes the caller receives."""

    def __init__(self):
        global _lib
        if _lib is None:
            _lib = _library()
        self._vt = _lib.vterm_new(ROWS, COLUMNS)
        _lib.vterm_set_utf8(self._vt, 1)
        self._screen = _lib.vterm_obtain_screen(self._vt)
        _lib.vterm_screen_reset(self._screen, 1)

    def close(self):
        if self._vt:
            _lib.vterm_free(self._vt)
            self._vt = None

    def __del__(self):
        self.close()

    def feed(self, data):
        stream = terminal_stream(data)
        _lib.vterm_input_write(self._vt, stream, len(stream))

    def row(self, number):
        """Row number (1-25) as text, trailing blanks cut."""
        chars = (ctypes.c_uint32 * COLUMNS)()
        n = _lib.vterm_screen_get_chars(self._screen, chars, COLUMNS, _Rect(number - 1, number, 0, COLUMNS))
        return "".join(chr(c) for c in chars[:n]).rstrip()

    def rows(self):
        return [self.row(r) for r in range(1, ROWS + 1)]

    def text(self):
        return "\n".join(self.rows())


class Caller:
    """The caller's end of a line given as descriptors (a socket, a pipe
    pair, a pty master): every byte the door sends is kept and drawn."""

    def __init__(self, read_fd, write_fd=None):
        self.read_fd = read_fd
        self.write_fd = read_fd if write_fd is None else write_fd
        self.received = b""
        self.seen = 0  # received[:seen] has been matched by until()
        self.screen = CallerScreen()
        os.set_blocking(read_fd, False)

    def _read(self, timeout):
        ready, _, _ = select.select([self.read_fd], [], [], timeout)
        if not ready:
            return None
        try:
            chunk = os.read(self.read_fd, 65536)
        except OSError:  # EIO: a pty whose other side is gone
            chunk = b""
        if chunk:
            self.received += chunk
            self.screen.feed(chunk)
        return chunk

    def until(self, needle, timeout=20.0):
        """Reads until needle arrives after the last match; returns the bytes
        from the last match up to and including it."""
        end = time.time() + timeout
        while self.received.find(needle, self.seen) < 0:
            left = end - time.time()
            if left <= 0:
                raise AssertionError("timed out waiting for %r; got %r" % (needle, self.received[-400:]))
            if self._read(min(left, 0.2)) == b"":
                raise AssertionError("line closed waiting for %r; got %r" % (needle, self.received[-400:]))
        at = self.received.find(needle, self.seen) + len(needle)
        taken, self.seen = self.received[self.seen:at], at
        return taken

    def quiet_for(self, seconds):
        """Reads for the given time; returns what arrived (b"" when the door
        was silent) or None when the line closed."""
        end = time.time() + seconds
        before = len(self.received)
        while time.time() < end:
            if self._read(max(0.0, min(end - time.time(), 0.2))) == b"":
                return None
        return self.received[before:]

    def send(self, data):
        os.write(self.write_fd, data)

    def drain(self, timeout=10.0):
        """Reads to end of file (the door ended); True when it came in time."""
        end = time.time() + timeout
        while time.time() < end:
            if self._read(0.2) == b"":
                return True
        return False
