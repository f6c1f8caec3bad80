"""A caller who hangs up while the built door is in chat, in the page's
sweeps or in the sysop's DOS shell: the door ends through its shutdown with
exit code 0 within a second or two, and a shell whose sysop has gone is ended
with it."""
import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import e2e_support as e2e  # noqa: E402

F10, ALT_D = b"\x1b[21~", b"\x1bd"


class HangUp(e2e.ClientTest):
    uses_tmux = False

    def setUp(self):
        super().setUp()
        e2e.remote_caller_files(self.root)
        self.console = os.path.join(self.root, "console.sock")
        env = e2e.at_noon(self.env)
        env.update(SHELL="/bin/sh", PS1="sysop-shell$ ")
        self.door, self.line = e2e.start_door(self.root, ["--speaker=none", "--console=unix:" + self.console,
                                                          "REZADI.CFG"], env=env)
        self.caller = e2e.Reader(self.line)
        self.caller.until(b"Press Any Key To Continue")
        self.line.sendall(b" ")
        self.caller.until(b"Press Any Key To Continue")
        self.line.sendall(b" ")
        self.caller.until(b"Selection")
        e2e.wait_until(lambda: os.path.exists(self.console), "the console socket")
        self.sysop = socket.socket(socket.AF_UNIX)
        self.sysop.connect(self.console)

    def tearDown(self):
        self.sysop.close()
        self.line.close()
        super().tearDown()

    def sysop_sees(self, text, timeout=20.0):
        self.sysop.settimeout(0.2)
        seen = b""
        end = time.time() + timeout
        while text not in seen:
            if time.time() > end:
                raise AssertionError("the sysop never saw %r" % text)
            try:
                seen += self.sysop.recv(65536)
            except socket.timeout:
                pass

    def hang_up(self):
        self.line.close()
        return time.time()

    def assert_ends_within(self, since, seconds):
        code = self.door.wait(timeout=30)
        self.assertEqual(code, 0)
        self.assertLess(time.time() - since, seconds, "the door took too long to end")

    def test_in_split_screen_chat(self):
        self.sysop.sendall(F10)
        self.caller.until(b"Chat Mode")
        self.assert_ends_within(self.hang_up(), 3.0)

    def test_in_the_page(self):
        self.line.sendall(b"2")
        self.caller.until(b"(N/y) ")
        self.line.sendall(b"y")
        self.caller.until(b"Paging ")
        time.sleep(1.0)
        self.assert_ends_within(self.hang_up(), 3.0)

    def test_in_the_shell_the_door_ends_as_soon_as_it_returns(self):
        self.sysop.sendall(ALT_D)
        self.sysop_sees(b"sysop-shell$")
        self.hang_up()
        time.sleep(2.0)
        self.assertIsNone(self.door.poll(), "the door ended under the sysop's shell")
        self.sysop.sendall(b"exit\r")
        self.assert_ends_within(time.time(), 3.0)

    def test_a_shell_nobody_watches_ends_with_the_door(self):
        self.sysop.sendall(ALT_D)
        self.sysop_sees(b"sysop-shell$")
        self.hang_up()
        self.sysop.close()
        self.assert_ends_within(time.time(), 5.0)


if __name__ == "__main__":
    e2e.run_tests()
