"""Keys faster than the door reads them: a paste far longer than the BIOS
keyboard buffer, into split-screen chat from the caller's line and from the
sysop's attached console, reaches the caller complete and in order, through
the FOSSIL and the door's own UART driver."""
import os
import re
import socket
import sys

sys.path.insert(0, os.path.dirname(__file__))
import e2e_support as e2e  # noqa: E402

F10, ESC = b"\x1b[21~", b"\x1b"
# Three lines of chat, each well short of a line's width: no word wrap.
PASTE = b"\r".join(bytes(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[(i * 7 + n) % 52] for n in range(33))
                   for i in range(3))
ANSI = re.compile(rb"\x1b\[[0-9;]*[A-Za-z]")


class Paste(e2e.ClientTest):
    uses_tmux = False

    def run_door(self, driver):
        e2e.remote_caller_files(self.root, driver=driver)
        console = os.path.join(self.root, "console.sock")
        self.door, self.line = e2e.start_door(self.root, ["--speaker=none", "--console=unix:" + console,
                                                          "REZADI.CFG"], env=self.env)
        self.caller = e2e.Reader(self.line)
        self.caller.until(b"Press Any Key To Continue")
        e2e.wait_until(lambda: os.path.exists(console), "the console socket")
        self.sysop = socket.socket(socket.AF_UNIX)
        self.sysop.connect(console)
        self.sysop.setblocking(False)

    def tearDown(self):
        for sock in ("sysop", "line"):
            if getattr(self, sock, None):
                getattr(self, sock).close()
        super().tearDown()

    def drain_console(self):
        try:
            while self.sysop.recv(65536):
                pass
        except BlockingIOError:
            pass

    def echoed(self, count):
        """The next count printable bytes the caller is sent, sequences out."""
        text, self.caller.pending = self.caller.pending, b""
        self.line.settimeout(0.2)
        for _ in range(100):
            shown = re.sub(rb"[^!-~]", b"", ANSI.sub(b"", text))
            if len(shown) >= count:
                return shown
            self.drain_console()
            try:
                chunk = self.line.recv(65536)
            except socket.timeout:
                continue
            self.assertTrue(chunk, "the door hung up")
            text += chunk
        return shown

    def check(self, driver):
        self.run_door(driver)
        expected = PASTE.replace(b"\r", b"")
        for side in (self.line, self.sysop):
            self.sysop.sendall(F10)
            self.caller.until(b"Chat Mode ")
            self.caller.until(b"]")
            side.sendall(PASTE)
            got = self.echoed(len(expected))
            self.assertEqual(got[:len(expected)], expected, "from the %s" % ("caller" if side is self.line else "sysop"))
            self.sysop.sendall(ESC)
            self.caller.until(b"Press Any Key To Continue")

    def test_fossil(self):
        self.check(b"FOSSIL")

    def test_uart(self):
        self.check(b"0")


if __name__ == "__main__":
    e2e.run_tests()
